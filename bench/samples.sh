# samples.sh — the figures of a benchmark script, sourced by it: samples gathered under a key,
# their median, min and max, ratios and verdicts against a budget.
#   add_sample KEY VALUE     stats KEY -> "MEDIAN MIN MAX COUNT" ("- - - 0" for none)
#   median KEY               ratio A B   (ratio_digits decimals, 2 unless the script sets it)
#   interval KEY -> "LO HI", the 95 % interval of the median ("- -" for none)
#   precise KEY [PERCENT] -> true when that interval lies within ±PERCENT (3) of the median
#   verdict at_most|at_least KEY LIMIT [DIVISOR] -> "met (LO–HI)", "MISSED (LO–HI)" or
#       "at the edge (LO–HI)" when the interval, each end divided by DIVISOR, holds the limit;
#       "not measured" for no samples
#   ratio_verdict at_most|at_least A B LIMIT -> the same for A's median over B's, the interval
#       the widest the two intervals allow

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

# The order statistics that bound the median with 95 % confidence whatever the distribution:
# the k-th smallest and largest of n, k = (n - 1.96 √n) / 2 (at least the first), so the
# interval narrows as samples are added; for a handful it is min to max.
interval() {
    tr ' ' '\n' <<<"${samples[$1]:-}" | grep -v '^$' | sort -g |
        awk '{ v[NR] = $1 } END {
            if (NR == 0) { print "- -"; exit }
            k = int((NR - 1.96 * sqrt(NR)) / 2); if (k < 1) k = 1
            print v[k], v[NR - k + 1] }'
}
precise() {
    local lo hi
    read -r lo hi <<<"$(interval "$1")"
    awk -v m="$(median "$1")" -v lo="$lo" -v hi="$hi" -v p="${2:-3}" \
        'BEGIN { exit !(m != "-" && m + 0 != 0 && (m - lo) / m * 100 <= p && (hi - m) / m * 100 <= p) }'
}
verdict() {
    local lo hi
    read -r lo hi <<<"$(interval "$2")"
    awk -v cmp="$1" -v lo="$lo" -v hi="$hi" -v limit="$3" -v d="${4:-1}" 'BEGIN {
        if (lo == "-" || limit == "-" || d == "-" || d + 0 == 0) { print "not measured"; exit }
        lo /= d; hi /= d
        if (cmp == "at_least") { good = lo >= limit + 0; bad = hi < limit + 0 }
        else { good = hi <= limit + 0; bad = lo > limit + 0 }
        printf "%s (%.3g–%.3g)\n", good ? "met" : bad ? "MISSED" : "at the edge", lo, hi }'
}
ratio_verdict() {
    local alo ahi blo bhi
    read -r alo ahi <<<"$(interval "$2")"
    read -r blo bhi <<<"$(interval "$3")"
    awk -v cmp="$1" -v alo="$alo" -v ahi="$ahi" -v blo="$blo" -v bhi="$bhi" -v limit="$4" 'BEGIN {
        if (alo == "-" || blo == "-" || blo + 0 == 0 || limit == "-") { print "not measured"; exit }
        lo = alo / bhi; hi = ahi / blo
        if (cmp == "at_least") { good = lo >= limit + 0; bad = hi < limit + 0 }
        else { good = hi <= limit + 0; bad = lo > limit + 0 }
        printf "%s (%.3g–%.3g)\n", good ? "met" : bad ? "MISSED" : "at the edge", lo, hi }'
}

ratio() {
    awk -v a="$1" -v b="$2" -v d="${ratio_digits:-2}" \
        'BEGIN { if (a == "-" || b == "-" || b + 0 == 0) print "-"; else printf "%.*f", d, a / b }'
}
