# samples.sh — the figures of a benchmark script, sourced by it: samples gathered under a key,
# their median, min and max, ratios and verdicts against a budget.
#   add_sample KEY VALUE     stats KEY -> "MEDIAN MIN MAX COUNT" ("- - - 0" for none)
#   median KEY               ratio A B   (ratio_digits decimals, 2 unless the script sets it)
#   at_most V LIMIT, at_least V LIMIT -> ok, MISSED, or - when either is unknown

declare -A samples=()
add_sample() { samples[$1]="${samples[$1]:-} $2"; }

stats() {
    tr ' ' '\n' <<<"${samples[$1]:-}" | grep -v '^$' | sort -g |
        awk '{ v[NR] = $1 } END {
            if (NR == 0) { print "- - - 0"; exit }
            m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            print m, v[1], v[NR], NR }'
}
median() { local s; s=$(stats "$1"); echo "${s%% *}"; }

ratio() {
    awk -v a="$1" -v b="$2" -v d="${ratio_digits:-2}" \
        'BEGIN { if (a == "-" || b == "-" || b + 0 == 0) print "-"; else printf "%.*f", d, a / b }'
}
at_most() {
    awk -v v="$1" -v limit="$2" 'BEGIN { if (v == "-" || limit == "-") print "-"; else print (v + 0 <= limit + 0 ? "ok" : "MISSED") }'
}
at_least() {
    awk -v v="$1" -v limit="$2" 'BEGIN { if (v == "-" || limit == "-") print "-"; else print (v + 0 >= limit + 0 ? "ok" : "MISSED") }'
}
