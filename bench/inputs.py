#!/usr/bin/env python3
"""Writes the benchmark inputs into a folder, one number a line: the same files for every
script that measures the program.

Usage: bench/inputs.py FOLDER
  random.txt   100,000 random numbers in [2, 2^31 - 1]
  small.txt    200,000 random numbers in [2, 1000]
  million.txt  1,000,000 random numbers in [2, 2^31 - 1]
  primes.txt   the 10,000 largest primes below 2^31, descending
  zero.txt     the input 0 alone (start-up)
  word.txt     a 40 MB word, then 6
  digits.txt   a 40-million-digit number, then 6
"""

import os
import random
import sys


def largest_primes(count, below=2**31):
    """The count largest primes below `below`, descending: a segmented sieve by the primes up
    to its square root."""
    root = int(below**0.5) + 1
    small = bytearray([1]) * (root + 1)
    small[0:2] = b"\0\0"
    for p in range(2, int(root**0.5) + 1):
        if small[p]:
            small[p * p::p] = bytearray(len(small[p * p::p]))
    sieving = [p for p in range(2, root + 1) if small[p]]
    found, high = [], below
    while len(found) < count:
        low = high - 100_000
        segment = bytearray([1]) * (high - low)
        for p in sieving:
            start = max(p * p, (low + p - 1) // p * p)
            segment[start - low::p] = bytearray(len(segment[start - low::p]))
        found += [low + i for i in range(len(segment) - 1, -1, -1) if segment[i]]
        high = low
    return found[:count]


def write_inputs(folder):
    rng = random.Random(1)

    def write(name, numbers):
        with open(os.path.join(folder, name), "w", encoding="ascii") as f:
            f.write("".join(f"{n}\n" for n in numbers))

    write("random.txt", (rng.randint(2, 2**31 - 1) for _ in range(100_000)))
    write("small.txt", (rng.randint(2, 1000) for _ in range(200_000)))
    write("million.txt", (rng.randint(2, 2**31 - 1) for _ in range(1_000_000)))
    write("primes.txt", largest_primes(10_000))
    write("zero.txt", [0])
    with open(os.path.join(folder, "word.txt"), "w", encoding="ascii") as f:
        f.write("x" * 40_000_000 + "\n6\n")
    with open(os.path.join(folder, "digits.txt"), "w", encoding="ascii") as f:
        f.write("9" * 40_000_000 + "\n6\n")


if __name__ == "__main__":
    write_inputs(sys.argv[1])
