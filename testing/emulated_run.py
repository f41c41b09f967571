"""subprocess.run for the test suites, riding out one failure of wine's own.

A wine program that connects to the prefix's wineserver just as that server ends, after its
few seconds without clients, gets the connection reset and exits at once, having run nothing
of the program: stderr holds only "wine client error:..." and stdout nothing. Such a run is run
again, once; any other result, a wrong answer included, is returned as it came.
"""

import subprocess

WINE_CLIENT_ERROR = b"wine client error:"


def run(command, **options):
    """subprocess.run(command, **options), with output captured as bytes."""
    result = subprocess.run(command, **options)
    if (isinstance(result.stderr, bytes) and result.stderr.startswith(WINE_CLIENT_ERROR)
            and not result.stdout):
        print(f"wine's client lost its server ({result.stderr.strip()!r}): run again")
        result = subprocess.run(command, **options)
    return result
