#!/usr/bin/python3
"""A proxy that asks for a login and then closes the connection without
saying so: each request gets "HTTP/1.1 407" with a challenge for the scheme
given (Basic or Digest) and no "Connection" header (with --says-close,
"Connection: close"), and the connection is closed right after. Told
"forward <port>" on its standard input, it hands each new connection to the
proxy on 127.0.0.1:<port> instead; "challenge <scheme>" turns it back.
Prints "PORT <n>" once it listens, then "request <line>" for each request it
answered itself."""
import argparse
import socket
import sys
import threading

import parentwatch

ap = argparse.ArgumentParser()
ap.add_argument("--scheme", choices=["Basic", "Digest"], default="Basic")
ap.add_argument("--says-close", action="store_true")
a = ap.parse_args()

parentwatch.start()
lock = threading.Lock()
forward = [0]
count = [0]
scheme = [a.scheme]


def say(text):
    with lock:
        sys.stdout.write(text + "\n")
        sys.stdout.flush()


def challenge(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        part = conn.recv(65536)
        if not part:
            conn.close()
            return
        data += part
    with lock:
        count[0] += 1
        n = count[0]
    if scheme[0] == "Basic":
        asks = 'Basic realm="pryx"'
    else:
        asks = 'Digest realm="pryx", nonce="n%d", qop="auth", algorithm=MD5' % n
    body = b"login required"
    # The answer and the end of the connection leave together, as from a
    # proxy that writes and closes at once.
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_CORK, 1)
    conn.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                 b"Proxy-Authenticate: " + asks.encode() + b"\r\n"
                 + (b"Connection: close\r\n" if a.says_close else b"")
                 + b"Content-Type: text/plain\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
    conn.shutdown(socket.SHUT_WR)
    conn.close()
    say("request " + data.split(b"\r\n", 1)[0].decode("latin-1"))


def pipe(src, dst):
    try:
        while True:
            part = src.recv(65536)
            if not part:
                break
            dst.sendall(part)
    except OSError:
        pass
    for s in (dst, src):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def relay(conn, port):
    try:
        up = socket.create_connection(("127.0.0.1", port))
    except OSError:
        conn.close()
        return
    threading.Thread(target=pipe, args=(up, conn), daemon=True).start()
    pipe(conn, up)


def commands():
    for line in sys.stdin:
        words = line.split()
        if words[:1] == ["forward"]:
            forward[0] = int(words[1])
        elif words[:1] == ["challenge"]:
            forward[0] = 0
            scheme[0] = words[1] if len(words) > 1 else scheme[0]
        say("ok " + line.strip())


server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(64)
threading.Thread(target=commands, daemon=True).start()
say("PORT %d" % server.getsockname()[1])
while True:
    conn, _ = server.accept()
    port = forward[0]
    target = (lambda c=conn, p=port: relay(c, p)) if port else (lambda c=conn: challenge(c))
    threading.Thread(target=target, daemon=True).start()
