// A terminal emulator nobody here wrote, as the oracle of what a caller sees: xterm.js
// (npm's @xterm/headless) at 80 by 25 with 1000 rows of scrollback is fed the UTF-8 text of
// each FILE, and prints for each its rows, the scrollback first, as JSON: each row a list of cells
// [character, foreground, background, bold, blink, inverse], colours as palette numbers
// (-1 the terminal's own).
//
// Usage: node xterm_screen.js [--convert-eol] FILE...
//   --convert-eol  a LF also returns to the first column, as a terminal's line discipline
//                  makes it of a program's output
"use strict";
const fs = require("fs");
const path = require("path");
const { execSync } = require("child_process");

function loadXterm() {
  try {
    return require("@xterm/headless");
  } catch (error) {
    const root = execSync("npm root -g").toString().trim();
    return require(path.join(root, "@xterm", "headless"));
  }
}

const { Terminal } = loadXterm();
const files = process.argv.slice(2).filter((a) => a !== "--convert-eol");
const convertEol = process.argv.includes("--convert-eol");
// The rows of the terminal after `text`.
function rowsAfter(text) {
  const terminal = new Terminal({ cols: 80, rows: 25, scrollback: 1000, allowProposedApi: true, convertEol });
  return new Promise((resolve) => {
    terminal.write(text, () => {
      const buffer = terminal.buffer.active;
      const rows = [];
      for (let y = 0; y < buffer.length; ++y) {
        const line = buffer.getLine(y);
        const row = [];
        for (let x = 0; x < 80; ++x) {
          const cell = line.getCell(x);
          row.push([
            cell.getChars() || " ",
            cell.isFgDefault() ? -1 : cell.getFgColor(),
            cell.isBgDefault() ? -1 : cell.getBgColor(),
            cell.isBold() ? 1 : 0,
            cell.isBlink() ? 1 : 0,
            cell.isInverse() ? 1 : 0,
          ]);
        }
        rows.push(row);
      }
      terminal.dispose();
      resolve(rows);
    });
  });
}

(async () => {
  const screens = [];
  for (const file of files) screens.push(await rowsAfter(fs.readFileSync(file, "utf8")));
  process.stdout.write(JSON.stringify(screens));
})();
