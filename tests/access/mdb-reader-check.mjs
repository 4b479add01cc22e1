// Reads an exported database with mdb-reader, a reader that shares no code with libmdb, and
// compares the table with the original file plus the records that were exported.
// usage: node mdb-reader-check.mjs ORIGINAL.mdb EXPORTED.mdb TABLE RECORDS.json
import MDBReader from "mdb-reader";
import { readFileSync } from "node:fs";

const [original, exported, tableName, recordsFile] = process.argv.slice(2);
const records = JSON.parse(readFileSync(recordsFile, "utf8")).records;
const before = new MDBReader(readFileSync(original)).getTable(tableName);
const after = new MDBReader(readFileSync(exported)).getTable(tableName);
const limits = [50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 200, 50, 200];

const fail = (message) => {
  console.error(`${tableName}: ${message}`);
  process.exit(1);
};
const show = (row) => JSON.stringify(row, (k, v) => (v instanceof Date ? v.toISOString() : v));

const oldRows = before.getData();
const rows = after.getData();
const columns = after.getColumnNames();
if (after.rowCount !== oldRows.length + records.length)
  fail(`row count ${after.rowCount}, expected ${oldRows.length + records.length}`);
if (rows.length !== after.rowCount) fail(`${rows.length} rows read, the definition says ${after.rowCount}`);
oldRows.forEach((row, i) => {
  if (show(row) !== show(rows[i])) fail(`old row ${i + 1} changed: ${show(rows[i])}`);
});
records.forEach((fields, i) => {
  const row = rows[oldRows.length + i];
  columns.forEach((name, c) => {
    let expected = null;
    if (c < 13 && fields[c] !== "") expected = fields[c].slice(0, limits[c]);
    if (row[name] !== expected)
      fail(`record ${i + 1}, column ${name}: ${JSON.stringify(row[name])}, expected ${JSON.stringify(expected)}`);
  });
});
console.log(`${tableName}: ${oldRows.length} old and ${records.length} new rows as expected`);
