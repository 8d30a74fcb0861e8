#!/bin/sh
# Writes IN as a DOS or Windows text file OUT: CR LF lines in the character set CHARSET.
# With "man" last, IN is a manual page, rendered as plain text first.
# Usage: text-file.sh IN OUT CHARSET [man]
set -e
if [ "${4:-}" = man ]; then
  MANWIDTH=80 man -l -E ascii -P cat "$1"
else
  cat "$1"
fi | iconv -f UTF-8 -t "$3//TRANSLIT" | sed 's/$/\r/' >"$2"
