# Stack current per time step; call with -e "out='OUTPUT-DIR'" (default: out-transient).
# Without a display: gnuplot -e "set terminal pngcairo; set output 'transient.png'; out='out-transient'" plot.gp
if (!exists("out")) out = 'out-transient'
set datafile separator "\t"
set xlabel "time step start [s]"
set ylabel "source current [A]"
set grid
# the first block of characterization_globaldata.txt is the source current
plot out.'/characterization_globaldata.txt' every :::0::0 using 2:1 with linespoints title "I(t)"
