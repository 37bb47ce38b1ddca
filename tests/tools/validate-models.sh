#!/usr/bin/env bash
# Runs the Khronos glTF Validator over every model the demo generator writes: the plain GLBs must
# have no message at all; the compressed models the bundles carry (Draco and meshopt) no error or
# warning (the validator cannot look inside either extension and says so as an info).
# Usage: validate-models.sh DEMO_GENERATOR BUNDLE_TOOL CATALOGUE NODE_TOOLS_DIR WORK_DIR
set -euo pipefail
generator=$1 bundle=$2 catalogue=$3 tools=$4 work=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if ! command -v node >/dev/null || [ ! -d "$tools/node_modules/gltf-validator" ]; then
  echo "the glTF Validator is not installed in $tools (scripts/install-node-tools installs it)"
  exit 77
fi
rm -rf "$work" && mkdir -p "$work/plain" "$work/draco" "$work/meshopt"
"$generator" "$catalogue" -o "$work/plain" --glb --quiet
for method in draco meshopt; do
  "$generator" "$catalogue" -o "$work/$method" --compress "$method" --quiet
  for b in "$work/$method"/*.bundle; do
    code=$(basename "$b" .bundle)
    "$bundle" extract "$b" "$code" -o "$work/$method/$code.glb"
  done
done
export NODE_PATH="$tools/node_modules"
status=0
node "$here/validator/validate.js" --strict "$work/plain"/*.glb | tail -n 1 || status=1
node "$here/validator/validate.js" "$work/draco"/*.glb "$work/meshopt"/*.glb | tail -n 1 || status=1
exit $status
