# shellcheck shell=sh
# Sourced by the batch-tool speed scripts: rounds of paired runs and their
# medians. The sourcing script defines run_floor, run_tool and, when it wants
# a third figure, run_extra; each prints "WALL CPU".

# ROUNDS rounds into FILE, one line each: the floor's, the tool's and the
# extra's figures. Floor and tool take turns at going first, so that a
# machine busy with other work moves both sides of each ratio alike.
paired_rounds() {
  : > "$2"
  r=1
  while [ $r -le "$1" ]; do
    if [ $((r % 2)) = 1 ]; then f=$(run_floor); t=$(run_tool); else t=$(run_tool); f=$(run_floor); fi
    x="0 0"
    if command -v run_extra >/dev/null 2>&1; then x=$(run_extra); fi
    echo "$f $t $x" >> "$2"
    r=$((r + 1))
  done
}

# The median over the rounds in FILE of an awk expression of the round's
# figures: the floor's wall and CPU (fw, fc), the tool's (tw, tc), the
# extra's wall (mw).
median() {
  awk "{ fw = \$1; fc = \$2; tw = \$3; tc = \$4; mw = \$5; print $2 }" "$1" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
