# Draws threads.svg from threads.dat (written by threads.py --plot).
set terminal svg size 800,500 dynamic font "sans,12"
set output "threads.svg"
# threads.py names the run: the release, the machine and the date.
if (!exists("run")) run = "a run not named"
set title "Throughput against threads, -q, output to a file\n".run
set xlabel "threads (-j)"
set ylabel "millions of numbers a second"
set yrange [0:*]
set grid
set key below
plot "threads.dat" using 1:2 with linespoints lw 2 title "random numbers in [2, 2^{31} - 1]", \
     "" using 1:3 with linespoints lw 2 title "primes just below 2^{31}", \
     "" using 1:4 with linespoints lw 2 title "random numbers in [2, 1000]", \
     "" using 1:5 with lines lw 2 dt 2 title "output floor of the random numbers (dd)"
