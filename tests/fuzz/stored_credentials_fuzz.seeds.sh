#!/usr/bin/env bash
# Seeds: the saved sign-in in both forms.
set -euo pipefail
out=${1:?}
printf '%s' '{"access_token":"a","refresh_token":"r","expires_at_unix":5}' > "$out/object"
printf '%s' '["a\n\u0001\"","r",18446744073709551615]' > "$out/array"
printf '%s' '{"x":[1,{"y":null}],"access_token":"a","refresh_token":"r","expires_at_unix":0} ' > "$out/extra"
