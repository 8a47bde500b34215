// Checks the Kubernetes objects of deploy/emblem-serve.yaml twice against
// the schemas of their kinds, and against the image they run:
//   - kubernetes-models validates each object with the JSON schemas of the
//     Kubernetes API (types, required fields, formats, enums);
//   - TypeScript checks each object as a literal of its kubernetes-types
//     type, which also refuses a field the kind does not have (a misspelt
//     `readinesProbe` is silently dropped by the API server otherwise);
//   - the Deployment must run the Containerfile's image as it is built: its
//     port, its user, a read-only root, /healthz probes on that port, a
//     grace period above the drain time, and a Service and autoscaler that
//     point at it.
// As a program it prints each problem and exits 1 when there is one:
//   node deploy/check/check_deploy.mjs deploy/emblem-serve.yaml Containerfile [ARGS_OUT]
// and writes the container's arguments to ARGS_OUT, one a line, for the
// container test to run the image with.
import { readFileSync, writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import path from "node:path";
import ts from "typescript";
import { parseAllDocuments } from "yaml";
import { Deployment } from "kubernetes-models/apps/v1/Deployment";
import { Service } from "kubernetes-models/v1/Service";
import { HorizontalPodAutoscaler } from "kubernetes-models/autoscaling/v2/HorizontalPodAutoscaler";

const here = path.dirname(fileURLToPath(import.meta.url));

// The kinds the file may hold: the model that validates each, and its type.
const kKinds = {
  "apps/v1 Deployment": { model: Deployment, type: 'import("kubernetes-types/apps/v1").Deployment' },
  "v1 Service": { model: Service, type: 'import("kubernetes-types/core/v1").Service' },
  "autoscaling/v2 HorizontalPodAutoscaler": {
    model: HorizontalPodAutoscaler,
    type: 'import("kubernetes-types/autoscaling/v2").HorizontalPodAutoscaler',
  },
};

const kDefaultDrainSeconds = 10;  // emblem serve's --drain-seconds default
const kParsed = new Map();  // declaration files TypeScript has read, by name

// The objects of a YAML text, or the parse problems.
function parseObjects(text, problems) {
  const objects = [];
  for (const doc of parseAllDocuments(text)) {
    for (const error of doc.errors) problems.push(`YAML: ${error.message.split("\n")[0]}`);
    if (doc.errors.length === 0 && doc.contents !== null) objects.push(doc.toJS());
  }
  return objects;
}

function schemaProblems(objects, problems) {
  for (const [i, object] of objects.entries()) {
    const kind = kKinds[`${object?.apiVersion} ${object?.kind}`];
    if (!kind) {
      problems.push(`object ${i + 1}: ${object?.apiVersion} ${object?.kind} is not a kind this file may hold`);
      continue;
    }
    try {
      new kind.model(object).validate();
    } catch (error) {
      problems.push(`${object.kind}: ${error.message}`);
    }
  }
}

// Every object as a typed literal in one TypeScript file: excess property
// checks then name any field its kind does not have.
function typeProblems(objects, problems) {
  const lines = objects.map((object, i) => {
    const kind = kKinds[`${object?.apiVersion} ${object?.kind}`];
    return kind ? `export const object${i}: ${kind.type} = ${JSON.stringify(object, null, 1)};` : "";
  });
  const file = path.join(here, "objects.ts");
  const source = lines.join("\n");
  const options = { strict: true, noEmit: true, module: ts.ModuleKind.ESNext,
                    moduleResolution: ts.ModuleResolutionKind.Bundler, types: [] };
  const host = ts.createCompilerHost(options);
  const readFile = host.readFile;
  const getSourceFile = host.getSourceFile;
  host.readFile = (name) => (path.resolve(name) === file ? source : readFile(name));
  host.fileExists = ((exists) => (name) => path.resolve(name) === file || exists(name))(host.fileExists);
  // The libraries' declarations are parsed once per process, whatever
  // the number of checks.
  host.getSourceFile = (name, ...rest) => {
    if (path.resolve(name) === file) return getSourceFile(name, ...rest);
    if (!kParsed.has(name)) kParsed.set(name, getSourceFile(name, ...rest));
    return kParsed.get(name);
  };
  const program = ts.createProgram([file], options, host);
  for (const d of ts.getPreEmitDiagnostics(program)) {
    const message = ts.flattenDiagnosticMessageText(d.messageText, " ");
    let where = "";
    if (d.file && d.start !== undefined) {
      const line = d.file.getLineAndCharacterOfPosition(d.start).line;
      const index = source.slice(0, d.start).split("\nexport const object").length - 1;
      const object = objects[index];
      where = `${object?.kind ?? "object"} (line ${line + 1} of the typed objects): `;
    }
    problems.push(`${where}${message}`);
  }
}

// The parts of the Containerfile the Deployment must agree with.
function imageFacts(containerfile) {
  const port = Number(/^EXPOSE\s+(\d+)/m.exec(containerfile)?.[1]);
  const [uid, gid] = (/^USER\s+(\d+):(\d+)/m.exec(containerfile) ?? []).slice(1).map(Number);
  const entrypoint = JSON.parse(/^ENTRYPOINT\s+(\[.*\])/m.exec(containerfile)?.[1] ?? "[]");
  return { port, uid, gid, entrypoint };
}

function consistencyProblems(objects, containerfile, problems) {
  const image = imageFacts(containerfile);
  if (!image.port || image.uid === undefined) {
    problems.push("the Containerfile has no EXPOSE port or numeric USER uid:gid");
    return;
  }
  const listen = image.entrypoint[image.entrypoint.indexOf("--listen") + 1];
  if (listen !== `0.0.0.0:${image.port}`) problems.push(`the image listens on ${listen}, not on its EXPOSE port ${image.port}`);

  const deployment = objects.find((o) => o?.kind === "Deployment");
  if (!deployment) return problems.push("no Deployment");
  const pod = deployment.spec?.template?.spec ?? {};
  const container = pod.containers?.[0] ?? {};
  const security = { ...pod.securityContext, ...container.securityContext };
  if (security.runAsUser !== image.uid || security.runAsGroup !== image.gid) {
    problems.push(`the pod runs as ${security.runAsUser}:${security.runAsGroup}, the image as ${image.uid}:${image.gid}`);
  }
  if (security.runAsNonRoot !== true) problems.push("runAsNonRoot is not true");
  if (security.readOnlyRootFilesystem !== true) problems.push("the root file system is not read-only");
  if (security.allowPrivilegeEscalation !== false) problems.push("privilege escalation is not turned off");

  const ports = container.ports ?? [];
  const named = (port) => (typeof port === "string" ? ports.find((p) => p.name === port)?.containerPort : port);
  if (!ports.some((p) => p.containerPort === image.port)) problems.push(`no containerPort ${image.port}, the image's port`);
  for (const probe of ["readinessProbe", "livenessProbe"]) {
    const get = container[probe]?.httpGet;
    if (get?.path !== "/healthz" || named(get?.port) !== image.port) {
      problems.push(`${probe} does not ask /healthz on port ${image.port}`);
    }
  }

  const args = container.args ?? [];
  const drainAt = args.indexOf("--drain-seconds");
  const drain = drainAt >= 0 ? Number(args[drainAt + 1]) : kDefaultDrainSeconds;
  const grace = pod.terminationGracePeriodSeconds ?? 30;
  if (!(grace > drain)) problems.push(`the grace period (${grace} s) is not above --drain-seconds (${drain} s)`);

  const labels = deployment.spec?.template?.metadata?.labels ?? {};
  const matches = (selector) => Object.entries(selector ?? {}).every(([k, v]) => labels[k] === v);
  if (!matches(deployment.spec?.selector?.matchLabels)) problems.push("the Deployment's selector misses its pods");
  for (const service of objects.filter((o) => o?.kind === "Service")) {
    if (!service.spec?.selector || !matches(service.spec.selector)) problems.push(`Service ${service.metadata?.name} selects no pod`);
    for (const p of service.spec?.ports ?? []) {
      if (named(p.targetPort) !== image.port) problems.push(`Service port ${p.port} targets ${p.targetPort}, not port ${image.port}`);
    }
  }
  for (const hpa of objects.filter((o) => o?.kind === "HorizontalPodAutoscaler")) {
    const target = hpa.spec?.scaleTargetRef ?? {};
    if (target.kind !== "Deployment" || target.name !== deployment.metadata?.name) {
      problems.push(`the autoscaler scales ${target.kind} ${target.name}, not the Deployment`);
    }
  }
}

// Every problem of the YAML text against the Containerfile text; none: [].
export function check(yamlText, containerfileText) {
  const problems = [];
  const objects = parseObjects(yamlText, problems);
  if (problems.length) return problems;
  schemaProblems(objects, problems);
  typeProblems(objects, problems);
  consistencyProblems(objects, containerfileText, problems);
  return problems;
}

// The arguments the Deployment passes to the image's entry point.
export function containerArgs(yamlText) {
  const deployment = parseObjects(yamlText, []).find((o) => o?.kind === "Deployment");
  return deployment?.spec?.template?.spec?.containers?.[0]?.args ?? [];
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [yamlPath, containerfilePath, argsOut] = process.argv.slice(2);
  const yamlText = readFileSync(yamlPath, "utf8");
  const problems = check(yamlText, readFileSync(containerfilePath, "utf8"));
  for (const problem of problems) console.error(`${yamlPath}: ${problem}`);
  if (argsOut) writeFileSync(argsOut, containerArgs(yamlText).map((a) => `${a}\n`).join(""));
  process.exit(problems.length ? 1 : 0);
}
