# J–V and power curve of the sweep; call with -e "out='OUTPUT-DIR'" (default: out-grid-rect).
# Without a display: gnuplot -e "set terminal pngcairo; set output 'grid-rect.png'; out='out-grid-rect'" plot.gp
if (!exists("out")) out = 'out-grid-rect'
set datafile separator "\t"
set datafile commentschars "#M"
set xlabel "applied potential [V]"
set ylabel "current density [A/m^2]"
set y2label "power per area [W/m^2]"
set y2tics
set grid
plot out.'/sweepResult.txt' using 1:(-$2/$4) with linespoints title "J", \
     '' using 1:(-$5) axes x1y2 with linespoints title "P/A"
