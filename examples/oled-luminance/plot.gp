# Current and mean luminance against voltage; call with -e "out='OUTPUT-DIR'" (default: out-oled).
# Without a display: gnuplot -e "set terminal pngcairo; set output 'oled-luminance.png'; out='out-oled'" plot.gp
if (!exists("out")) out = 'out-oled'
set datafile separator "\t"
set datafile commentschars "#M"
set xlabel "applied potential [V]"
set ylabel "current density [A/m^2]"
set y2label "mean luminance [cd/m^2]"
set logscale y
set logscale y2
set y2tics
set grid
plot out.'/sweepResult.txt' using 1:($2/$3) with linespoints title "J", \
     '' using 1:($5/$3) axes x1y2 with linespoints title "L"
