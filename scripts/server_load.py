"""What scripts/measure-server-load and scripts/soak-server share: starting duomaze-server and
duomaze-load on loopback, reading the server's /metrics, its processor time and memory."""

import os
import re
import ssl
import subprocess
import tempfile
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LATENESS = "duomaze_timer_lateness_seconds"
# The pass interval the bots ask for, in seconds.
INTERVAL = 0.1
# Whether the server and the load program each keep to a processor of their own.
PIN = os.environ.get("DUOMAZE_LOAD_PIN", "1") == "1"
# Whether the server runs at a real-time priority (root only): the machine's other work then
# cannot delay its wakeups, and the figures are the server's own limit.
REALTIME = os.environ.get("DUOMAZE_LOAD_REALTIME", "1") == "1" and os.geteuid() == 0


def build(folder):
    """The release build (made when no folder is named); its folder."""
    if folder:
        return folder
    subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release", "-j2", "--target",
                    "duomaze-server", "duomaze-load"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(ROOT, "build", "release")


def load_average():
    with open("/proc/loadavg", encoding="ascii") as text:
        return " ".join(text.read().split()[:3])


def self_signed(folder):
    """A certificate and key for 127.0.0.1 made by openssl in `folder`."""
    cert = os.path.join(folder, "cert.pem")
    key = os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def on_core(core):
    """For Popen: the child runs on one processor only (when the machine has it)."""
    def pin():
        if core is not None and core in os.sched_getaffinity(0) and PIN:
            os.sched_setaffinity(0, {core})
    return pin


class Server:
    """duomaze-server on 127.0.0.1, any free port, its log in a temporary file."""

    def __init__(self, build_folder, tls=None, core=0, extra=()):
        self.log = tempfile.TemporaryFile(mode="w+")
        # Each room comes from an address of its own (127.1.x.y), within the limits per
        # address; the caps on rooms and connections are lifted so that they never are what
        # the count of rooms a core holds runs into.
        arguments = [os.path.join(build_folder, "server", "duomaze-server"),
                     "--listen", "127.0.0.1:0", "--max-rooms", "1000000",
                     "--max-connections", "1000000"]
        if REALTIME:
            arguments = ["chrt", "--fifo", "10"] + arguments
        if tls:
            arguments += ["--tls-cert", tls[0], "--tls-key", tls[1]]
        arguments += list(extra)
        self.tls = bool(tls)
        self.process = subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=self.log,
                                        text=True, preexec_fn=on_core(core))
        line = self.process.stdout.readline()
        found = re.match(r"listening on https?://127\.0\.0\.1:(\d+)/", line)
        if not found:
            self.stop()
            raise RuntimeError(f"the server did not start: {line!r}")
        self.port = int(found.group(1))

    def metrics(self):
        """/metrics as {series: value}, the series with its labels as written."""
        scheme = "https" if self.tls else "http"
        context = ssl._create_unverified_context() if self.tls else None  # our own certificate
        with urllib.request.urlopen(f"{scheme}://127.0.0.1:{self.port}/metrics", timeout=10,
                                    context=context) as answer:
            text = answer.read().decode()
        values = {}
        for line in text.splitlines():
            if line and not line.startswith("#"):
                series, value = line.rsplit(" ", 1)
                values[series] = float(value)
        return values

    def usage(self):
        return process_usage(self.process.pid)

    def log_text(self):
        self.log.seek(0)
        return self.log.read()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def process_usage(pid):
    """(processor seconds so far, resident memory in KiB) of a process."""
    with open(f"/proc/{pid}/stat", encoding="ascii") as text:
        fields = text.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    cpu = (int(fields[11]) + int(fields[12])) / ticks
    rss = 0
    with open(f"/proc/{pid}/status", encoding="ascii") as text:
        for line in text:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
    return cpu, rss


def start_load(build_folder, server, rooms, seconds, rate, report_every=0, core=1, extra=()):
    arguments = [os.path.join(build_folder, "tools", "load", "duomaze-load"),
                 "--server", f"127.0.0.1:{server.port}", "--rooms", str(rooms),
                 "--seconds", str(seconds), "--rooms-per-second", str(rate),
                 "--report-every", str(report_every)] + list(extra)
    if server.tls:
        arguments.append("--tls")
    if REALTIME:
        # Below the server: the bots stand for players on other machines, whose delays are not
        # the server's; but the server comes first on a shared processor.
        arguments = ["chrt", "--fifo", "5"] + arguments
    return subprocess.Popen(arguments, stdout=subprocess.PIPE, text=True,
                            preexec_fn=on_core(core))


def fields(line):
    """The key=value words of a line of duomaze-load."""
    return dict(word.split("=", 1) for word in line.split() if "=" in word)


def lateness_buckets(before, after):
    """[(upper bound in seconds, count within it and not below the previous)] between two
    readings of /metrics, the last bound infinite."""
    bounds = []
    for series, value in after.items():
        found = re.fullmatch(LATENESS + r'_bucket\{le="([^"]+)"\}', series)
        if found:
            bound = float("inf") if found.group(1) == "+Inf" else float(found.group(1))
            bounds.append((bound, value - before.get(series, 0.0)))
    bounds.sort()
    counts = []
    previous = 0.0
    for bound, cumulative in bounds:
        counts.append((bound, cumulative - previous))
        previous = cumulative
    return counts


def quantile(buckets, share):
    """The lateness below which `share` of the timers were served, interpolated within its
    bucket as Prometheus' histogram_quantile does; None without any."""
    total = sum(count for _, count in buckets)
    if total == 0:
        return None
    wanted = share * total
    lower = 0.0
    seen = 0.0
    for bound, count in buckets:
        if seen + count >= wanted and count > 0:
            if bound == float("inf"):
                return lower
            return lower + (bound - lower) * (wanted - seen) / count
        seen += count
        lower = bound
    return lower


def worst_bound(buckets):
    """The upper bound of the latest bucket that holds any: the largest lateness is at most it."""
    worst = 0.0
    lower = 0.0
    for bound, count in buckets:
        if count > 0:
            worst = bound if bound != float("inf") else lower
        lower = bound
    return worst


def within(buckets, limit):
    total = sum(count for _, count in buckets)
    inside = sum(count for bound, count in buckets if bound <= limit)
    return inside / total if total else 0.0
