#!/usr/bin/python3
"""A small HTTPS server on 127.0.0.1 for the tests of web-service calls over TLS
(tests/https_server.h starts and stops it).

    https_server.py FOLDER CERT KEY

Every request, whatever its method, is answered with status 200 and the text "METHOD PATH BODY".
When the server listens its port is in FOLDER/port.
"""
import http.server
import os
import ssl
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length else b""
        reply = self.command.encode() + b" " + self.path.encode() + b" " + body
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(reply)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(reply)

    do_GET = do_POST = do_PUT = do_DELETE = answer

    def log_message(self, format, *args):
        sys.stdout.write((format % args) + "\n")
        sys.stdout.flush()


def main():
    folder, cert, key = sys.argv[1], sys.argv[2], sys.argv[3]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(os.path.join(folder, "port.part"), "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(os.path.join(folder, "port.part"), os.path.join(folder, "port"))
    server.serve_forever()


if __name__ == "__main__":
    main()
