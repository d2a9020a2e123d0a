# Module J–V curves, one per cell count; call with -e "out='OUTPUT-DIR'" (default: out-module).
# Without a display: gnuplot -e "set terminal pngcairo; set output 'module.png'; out='out-module'" plot.gp
# Column 2 is the cell height [m]; filtering on it also skips the maximum power point table. The
# rows of the cell counts are interleaved, so each count is first copied into a table of its own:
# a line drawn through filtered rows would break at every row of another count.
if (!exists("out")) out = 'out-module'
set datafile separator "\t"
set datafile commentschars "#MG"
cell(h) = abs(column(2) - h) < 1e-9
set table $four
plot out.'/sweepResult.txt' using 1:(-column(3)) with table if (cell(0.01175))
set table $three
plot out.'/sweepResult.txt' using 1:(-column(3)) with table if (cell(0.016))
set table $two
plot out.'/sweepResult.txt' using 1:(-column(3)) with table if (cell(0.0245))
unset table
set datafile separator whitespace
set xlabel "module potential [V]"
set ylabel "module current [A]"
set grid
plot $four using 1:2 with linespoints title "4 cells", \
     $three using 1:2 with linespoints title "3 cells", \
     $two using 1:2 with linespoints title "2 cells"
