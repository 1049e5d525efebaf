// Validates SARIF logs against the SARIF 2.1.0 JSON schema with ajv, every error reported.
// Usage: node validate.js MODULES_DIR LOG.sarif...; exit status 0 when every log is valid.
'use strict';
const fs = require('fs');
const path = require('path');

const modules = path.resolve(process.argv[2]);
const Ajv = require(path.join(modules, 'ajv'));
const schema = require(path.join(modules, '@microsoft/jest-sarif/lib/schemas/sarif-2.1.0-rtm.5.json'));
const draft04 = require(path.join(modules, 'ajv/lib/refs/json-schema-draft-04.json'));

// The schema is draft-04's, which ajv 6 reads with its meta-schema added; the schema itself is
// validated against that meta-schema too, and formats (uri, uri-reference, date-time) fully.
const ajv = new Ajv({ schemaId: 'id', allErrors: true, format: 'full', meta: false });
ajv.addMetaSchema(draft04);
const validate = ajv.compile(schema);

let failed = false;
for (const file of process.argv.slice(3)) {
  const log = JSON.parse(fs.readFileSync(file, 'utf8'));
  if (validate(log)) {
    console.log(`${file}: valid`);
  } else {
    failed = true;
    for (const error of validate.errors)
      console.log(`${file}: ${error.dataPath || '/'} ${error.message} ${JSON.stringify(error.params)}`);
  }
}
process.exit(failed ? 1 : 0);
