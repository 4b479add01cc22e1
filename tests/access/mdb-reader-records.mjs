// Writes the set JSON of COUNT generated records for lumarex-tool make.
// usage: node mdb-reader-records.mjs COUNT OUT.json
import { writeFileSync } from "node:fs";

const [count, out] = process.argv.slice(2);
const records = [];
for (let i = 1; i <= Number(count); i++) {
  records.push([
    `r${i}.jpg`,
    `Запись ${i}`,
    "ab",
    String(i % 97),
    "Ялта, cafe",
    i % 5 === 0 ? "" : `u5-${i}`,
    String.fromCharCode(97 + (i % 26)).repeat(50),
    "Canon",
    i % 3 === 0 ? "" : "f/8",
    `ISO ${100 * (i % 8)}`,
    "Снято с набережной. ".repeat(13),
    "15.03.2024",
    `/home/u/Фото/r${i}.jpg`,
  ]);
}
writeFileSync(out, JSON.stringify({ records }));
