"""subprocess.run for the test suites, riding out two behaviours of wine's own.

Wine's helper processes (its server and services), started by the first wine program of a
prefix, inherit that program's standard streams and may hold them open for seconds after it
ended. A run whose output went to pipes would wait for them at every start of the server, and
their start is slow: so the output goes to temporary files instead, read once the program
ended, and the input, if given, comes from one, or through a pipe where a run asks for that.

A wine program that connects to the prefix's wineserver just as that server ends, after its
few seconds without clients, gets the connection reset and exits at once, having run nothing
of the program: stderr holds only "wine client error:..." and stdout nothing. Such a run is run
again, once; any other result, a wrong answer included, is returned as it came.
"""

import resource
import subprocess
import tempfile

WINE_CLIENT_ERROR = b"wine client error:"

# The most bytes a run may write to its captured output: a program that wrote without end
# would otherwise fill the disk before its time-out.
MOST_OUTPUT_BYTES = 1 << 30


def _captured(command, timeout=None, input=None, preexec_fn=None, check=False,
              input_through_pipe=False, **options):
    """subprocess.run(command, capture_output=True, ...), through temporary files; standard
    output is not captured where options give it. With input_through_pipe, the input is
    written through a pipe instead, which the program may leave unread."""
    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (MOST_OUTPUT_BYTES, MOST_OUTPUT_BYTES))
        if preexec_fn:
            preexec_fn()

    with tempfile.TemporaryFile() as given, tempfile.TemporaryFile() as out, \
            tempfile.TemporaryFile() as err:
        if input is not None and not input_through_pipe:
            given.write(input)
            given.seek(0)
            options["stdin"] = given
        elif input is not None:
            options["stdin"] = subprocess.PIPE
        stdout = options.pop("stdout", out)
        process = subprocess.Popen(command, stdout=stdout, stderr=err, preexec_fn=limited,
                                   **options)
        if process.stdin:
            try:
                process.stdin.write(input)
            except BrokenPipeError:
                pass  # the program ended before it read everything: the status tells why
            finally:
                process.stdin.close()
        try:
            status = process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise
        out.seek(0)
        err.seek(0)
        result = subprocess.CompletedProcess(command, status,
                                             out.read() if stdout is out else None, err.read())
    if check:
        result.check_returncode()
    return result


def run(command, **options):
    """subprocess.run(command, capture_output=True, **options), the output as bytes; where
    options give stdout, only standard error is captured."""
    options.pop("capture_output", None)
    result = _captured(command, **options)
    if result.stderr.startswith(WINE_CLIENT_ERROR) and not result.stdout:
        print(f"wine's client lost its server ({result.stderr.strip()!r}): run again")
        result = _captured(command, **options)
    return result
