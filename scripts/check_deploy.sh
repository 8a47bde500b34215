#!/usr/bin/env bash
# Checks deploy/emblem-serve.yaml against the schemas of its Kubernetes
# objects and against the Containerfile's image (deploy/check/), with the
# npm tools ./setup.sh --deps installed in deploy/check/node_modules: no
# network here. Skipped, with a message, where Node.js is not installed.
#   scripts/check_deploy.sh
set -euo pipefail
cd "$(dirname "$0")/.."

command -v node >/dev/null || {
  echo "node is not installed: the deployment check is skipped"
  exit 0
}
[ -d deploy/check/node_modules/kubernetes-models ] || {
  echo "check_deploy: the checking tools are missing; run ./setup.sh --deps" >&2
  exit 1
}
# The real files first, then copies with a fault each that it must name.
node --test --test-reporter=dot deploy/check/check_deploy_test.mjs
echo "deployment check passed"
