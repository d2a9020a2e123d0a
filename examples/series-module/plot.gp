# Module J–V curves, one per cell count; call with -e "out='OUTPUT-DIR'" (default: out-module).
# Column 2 is the cell height [m]; filtering on it also skips the maximum power point table.
if (!exists("out")) out = 'out-module'
set datafile separator "\t"
set datafile commentschars "#MG"
set xlabel "module potential [V]"
set ylabel "module current [A]"
set grid
cell(h) = (abs(column(2) - h) < 1e-9) ? -column(3) : NaN
plot out.'/sweepResult.txt' using 1:(cell(0.01175)) with linespoints title "4 cells", \
     '' using 1:(cell(0.016)) with linespoints title "3 cells", \
     '' using 1:(cell(0.0245)) with linespoints title "2 cells"
