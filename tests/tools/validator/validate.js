// Validates glTF binaries with the Khronos glTF Validator and prints one line per file with its
// counts, then every message. Exit status 1 when any file has an error or a warning, or, with
// --strict, any message at all (infos and hints included).
const fs = require('fs');
const validator = require('gltf-validator');

(async () => {
  const args = process.argv.slice(2);
  const strict = args[0] === '--strict';
  const files = strict ? args.slice(1) : args;
  let failed = 0;
  for (const file of files) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {maxIssues: 50});
    const i = report.issues;
    console.log(`${file}: ${i.numErrors} errors, ${i.numWarnings} warnings, ${i.numInfos} infos, ${i.numHints} hints`);
    for (const m of i.messages) console.log(`  ${m.code}: ${m.message} ${m.pointer || ''}`);
    const messages = i.numErrors + i.numWarnings + (strict ? i.numInfos + i.numHints : 0);
    if (messages > 0) failed++;
  }
  console.log(`validated ${files.length} files, ${failed} with errors or warnings`);
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error(e);
  process.exit(2);
});
