#!/usr/bin/python3
"""A minimal SOCKS5 proxy on 127.0.0.1 for the publishing tests: no
authentication, CONNECT only, to loopback addresses only. Prints "PORT <n>",
then appends one line per proxied connection ("CONNECT host:port") to the log.
"""

import argparse
import ipaddress
import socket
import struct
import sys
import threading


def pipe(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    finally:
        for s in (source, target):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def receive(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise OSError("closed")
        data += chunk
    return data


def serve(client, log, lock):
    try:
        version, methods = receive(client, 2)
        receive(client, methods)
        client.sendall(b"\x05\x00")
        version, command, _, kind = receive(client, 4)
        if kind == 1:
            host = socket.inet_ntoa(receive(client, 4))
        elif kind == 3:
            host = receive(client, receive(client, 1)[0]).decode()
        else:
            raise OSError("address type")
        port = struct.unpack("!H", receive(client, 2))[0]
        address = socket.gethostbyname(host)
        if command != 1 or not ipaddress.ip_address(address).is_loopback:
            client.sendall(b"\x05\x02\x00\x01" + bytes(6))
            client.close()
            return
        upstream = socket.create_connection((address, port))
        with lock:
            log.write("CONNECT %s:%d\n" % (host, port))
            log.flush()
        client.sendall(b"\x05\x00\x00\x01" + bytes(6))
        threading.Thread(target=pipe, args=(client, upstream), daemon=True).start()
        pipe(upstream, client)
    except OSError:
        client.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    log = open(args.log, "a")
    lock = threading.Lock()
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve, args=(client, log, lock), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
