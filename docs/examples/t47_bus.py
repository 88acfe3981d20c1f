#!/usr/bin/env python3
"""Sends one message to the running t47 program, without t47-send: usage NAME [WPARAM [LPARAM]]."""
import os
import socket
import struct
import sys


def bus_path():
    runtime = os.environ.get("XDG_RUNTIME_DIR") or "/tmp"
    return os.path.join(runtime, "t47-bus-%d" % os.getuid())


def qstring(text):
    data = text.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


def frame(body):
    return struct.pack(">I", len(body)) + body


def hello(title):
    return frame(struct.pack(">BB", 1, 1) + qstring(title))


def message(name, wparam=0, lparam=0, kind=0, payload=b"", target=""):
    body = struct.pack(">BB", 1, 2) + qstring(name) + struct.pack(">qqI", wparam, lparam, kind)
    body += struct.pack(">I", len(payload)) + payload + qstring(target)
    return frame(body)


if __name__ == "__main__":
    name = sys.argv[1]
    wparam = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    lparam = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as bus:
        bus.connect(bus_path())
        bus.sendall(hello("my-game") + message(name, wparam, lparam))
