// The deployment check against the real files, and against copies with one
// fault each, that it must name. Run by scripts/check_deploy.sh:
//   node --test deploy/check/check_deploy_test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { check, containerArgs } from "./check_deploy.mjs";

const root = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const yamlText = readFileSync(path.join(root, "deploy", "emblem-serve.yaml"), "utf8");
const containerfile = readFileSync(path.join(root, "Containerfile"), "utf8");

test("the deployment passes every check", () => {
  assert.deepEqual(check(yamlText, containerfile), []);
  assert.ok(containerArgs(yamlText).includes("--drain-seconds"));
});

// [what is changed, from, to, a part of the problem named]; `from` must
// occur in the file, so that a case cannot go stale unnoticed.
const kFaults = [
  ["a misspelt field", "readinessProbe:", "readinesProbe:", "readinesProbe"],
  ["a field of another kind", "replicas: 2", "replicas: 2\n  minReplicas: 2", "minReplicas"],
  ["a number as text", "periodSeconds: 10", 'periodSeconds: "10"', "periodSeconds"],
  ["a missing required field", "- name: emblem-serve\n          image:", "- image:", "name"],
  ["an unknown kind", "kind: Service", "kind: Servise", "Servise"],
  ["YAML that does not parse", "labels: {app: emblem-serve}", "labels: {app: emblem-serve", "YAML"],
  ["another port", "containerPort: 8080", "containerPort: 9090", "8080"],
  ["another user", "runAsUser: 65534", "runAsUser: 1000", "65534"],
  ["root allowed", "runAsNonRoot: true", "runAsNonRoot: false", "runAsNonRoot"],
  ["a writable root", "readOnlyRootFilesystem: true", "readOnlyRootFilesystem: false", "read-only"],
  ["a probe elsewhere", "httpGet: {path: /healthz, port: http}\n            periodSeconds: 5",
   "httpGet: {path: /, port: http}\n            periodSeconds: 5", "readinessProbe"],
  ["a grace period below the drain", "terminationGracePeriodSeconds: 30", "terminationGracePeriodSeconds: 15", "grace"],
  ["a Service that misses the pods", "selector: {app: emblem-serve}\n  ports:", "selector: {app: other}\n  ports:", "selects no pod"],
  ["an autoscaler on something else", "    name: emblem-serve\n  minReplicas", "    name: other\n  minReplicas", "autoscaler"],
];

for (const [what, from, to, named] of kFaults) {
  test(`names ${what}`, () => {
    assert.ok(yamlText.includes(from), `the case no longer matches the file: ${JSON.stringify(from)}`);
    const problems = check(yamlText.replace(from, to), containerfile);
    assert.ok(problems.some((p) => p.includes(named)), `no problem names ${named}: ${JSON.stringify(problems)}`);
  });
}

test("names an image that listens on another port than it exposes", () => {
  const problems = check(yamlText, containerfile.replace("EXPOSE 8080", "EXPOSE 8081"));
  assert.ok(problems.some((p) => p.includes("8081")), JSON.stringify(problems));
});
