#!/usr/bin/env bash
# Seeds an empty corpus for strict_json_fuzz with documents of each form.
set -euo pipefail
dir=$1
i=0
while IFS= read -r line; do
  printf '%s' "$line" >"$dir/seed-$i"
  i=$((i + 1))
done <<'SEEDS'
{"name":"a","count":1,"flags":[true,false]}
["a",18446744073709551615,[]]
{"name":null,"other":{"x":[1,2.5,"y",null]}}
[null]
{"count":-0}
{"name":"\u00e9\ud83d\ude00"}
{"name":"a","name":"b"}
SEEDS
