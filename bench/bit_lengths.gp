# Draws bit_lengths.svg from bit_lengths.dat (written by bit_lengths.py).
set terminal svg size 800,500 dynamic font "sans,12"
set output "bit_lengths.svg"
# bit_lengths.py names the run: the release, the machine and the date.
if (!exists("run")) run = "a run not named"
set title "Mean time per number, whole process, less start-up\n".run
set xlabel "bit length of the number"
set ylabel "nanoseconds per number"
set logscale y
set xrange [2:31]
set yrange [1:20000]
set xtics 1,2,31
set grid
# Below the curves, where it hides none of them.
set key bottom right box opaque
plot "bit_lengths.dat" using 1:2 with linespoints lw 2 title "prime-factors, random numbers", \
     "" using 1:3 with linespoints lw 2 title "GNU factor, random numbers", \
     "" using 1:4 with linespoints lw 2 dt 2 title "prime-factors, primes", \
     "" using 1:5 with linespoints lw 2 dt 2 title "GNU factor, primes"
