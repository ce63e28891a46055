#!/usr/bin/env python3
"""A TCP proxy that delays, jitters and stalls what passes through it, in user space: the tests
and measurements of online play put it between a client and duomaze-server on loopback.

Every chunk read from one side is delivered to the other after the delay, give or take the
jitter, never before the chunk read before it (a TCP stream keeps its order). A stalled chunk
waits the stall time on top, and holds everything behind it. A cut closes every connection
the proxy carries at the given time, or whenever SIGUSR1 arrives (--cut-on-signal); later
connections pass again, after --down-ms in which every new connection is closed at once (a
server out of reach for a while, so that a client's reconnecting is seen).

Prints "proxy on ADDR:PORT" as its first line and runs until --max-seconds have passed."""
import argparse
import asyncio
import random
import signal
import sys
import time


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--listen", default="127.0.0.1:0")
    parser.add_argument("--target", required=True, help="ADDR:PORT of the server")
    parser.add_argument("--delay-ms", type=float, default=0.0, help="each way")
    parser.add_argument("--jitter-ms", type=float, default=0.0, help="uniform, plus or minus")
    parser.add_argument("--stall-percent", type=float, default=0.0, help="chunks that stall")
    parser.add_argument("--stall-ms", type=float, default=200.0)
    parser.add_argument("--cut-at", type=float, default=None,
                        help="seconds after the start: close every connection once")
    parser.add_argument("--cut-on-signal", action="store_true",
                        help="close every connection whenever SIGUSR1 arrives")
    parser.add_argument("--down-ms", type=float, default=0.0,
                        help="after a cut, new connections are closed for this long")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--max-seconds", type=float, default=120.0)
    return parser.parse_args()


def split_address(text):
    host, _, port = text.rpartition(":")
    return host.strip("[]"), int(port)


class Link:
    """One direction of one connection."""

    def __init__(self, settings, rng, reader, writer):
        self.settings = settings
        self.rng = rng
        self.reader = reader
        self.writer = writer
        self.last_delivery = 0.0

    def delivery_time(self):
        s = self.settings
        delay = s.delay_ms + self.rng.uniform(-s.jitter_ms, s.jitter_ms)
        if s.stall_percent > 0 and self.rng.random() * 100.0 < s.stall_percent:
            delay += s.stall_ms
        at = time.monotonic() + max(0.0, delay) / 1000.0
        self.last_delivery = max(self.last_delivery, at)
        return self.last_delivery

    async def run(self):
        queue = asyncio.Queue()

        async def deliver():
            while True:
                at, data = await queue.get()
                if data is None:
                    break
                wait = at - time.monotonic()
                if wait > 0:
                    await asyncio.sleep(wait)
                self.writer.write(data)
                await self.writer.drain()
            self.writer.close()

        delivering = asyncio.ensure_future(deliver())
        try:
            while True:
                data = await self.reader.read(65536)
                if not data:
                    break
                queue.put_nowait((self.delivery_time(), data))
        except (ConnectionError, OSError):
            pass
        queue.put_nowait((0.0, None))
        try:
            await delivering
        except (ConnectionError, OSError):
            pass


async def main():
    settings = parse_args()
    rng = random.Random(settings.seed)
    target_host, target_port = split_address(settings.target)
    listen_host, listen_port = split_address(settings.listen)
    writers = []
    down_until = [0.0]

    async def carry(client_reader, client_writer):
        if time.monotonic() < down_until[0]:
            client_writer.close()
            return
        try:
            server_reader, server_writer = await asyncio.open_connection(target_host, target_port)
        except OSError:
            client_writer.close()
            return
        writers.extend([client_writer, server_writer])
        await asyncio.gather(Link(settings, rng, client_reader, server_writer).run(),
                             Link(settings, rng, server_reader, client_writer).run())

    server = await asyncio.start_server(carry, listen_host, listen_port)
    host, port = server.sockets[0].getsockname()[:2]

    def cut():
        for writer in writers:
            writer.transport.abort()
        writers.clear()
        down_until[0] = time.monotonic() + settings.down_ms / 1000.0
        print("cut", file=sys.stderr, flush=True)

    # Before the first line: whoever read it may signal at once.
    if settings.cut_on_signal:
        asyncio.get_running_loop().add_signal_handler(signal.SIGUSR1, cut)
    print(f"proxy on {host}:{port}", flush=True)
    start = time.monotonic()
    if settings.cut_at is not None:
        await asyncio.sleep(settings.cut_at)
        cut()
    await asyncio.sleep(max(0.0, settings.max_seconds - (time.monotonic() - start)))
    server.close()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
