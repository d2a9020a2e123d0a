# J–V and power curve of the sweep; call with -e "out='OUTPUT-DIR'" (default: out-cell).
# Without a display: gnuplot -e "set terminal pngcairo; set output 'cell-10cm.png'; out='out-cell'" plot.gp
if (!exists("out")) out = 'out-cell'
set datafile separator "\t"
set datafile commentschars "#M"
set xlabel "applied potential [V]"
set ylabel "current density [A/m^2]"
set y2label "power per area [W/m^2]"
set y2tics
set grid
plot out.'/sweepResult.txt' using 1:(-$2/$3) with linespoints title "J", \
     '' using 1:(-$4) axes x1y2 with linespoints title "P/A"
