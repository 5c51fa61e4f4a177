#!/usr/bin/python3
"""A small SMTP server on 127.0.0.1 for the mail tests (tests/smtp_server.h starts and stops it).

    smtp_server.py FOLDER MODE [CERT KEY]

MODE: plain, tls (secure from the start) or starttls (the server offers STARTTLS). The login
that the server accepts is read from FOLDER/login ("user:password") at every attempt, so a test
can change it between two; without the file no login is asked. Each mail that arrives goes to
FOLDER/mail-N.eml, with FOLDER/mail-N.env beside it ("helo=", "login=", "from=", "to=" lines).
When the server listens its port is in FOLDER/port; FOLDER/wanted-port, if there, names the port.
"""
import asyncio
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def write_file(path, data):
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)


class Handler:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "mail-%d" % self.count)
        login = session.auth_data.decode() if isinstance(session.auth_data, bytes) else ""
        env = "helo=%s\nlogin=%s\nfrom=%s\nto=%s\n" % (
            session.host_name, login, envelope.mail_from, ",".join(envelope.rcpt_tos))
        write_file(base + ".eml", envelope.original_content)
        write_file(base + ".env", env.encode())
        return "250 OK"


def main():
    folder, mode = sys.argv[1], sys.argv[2]
    context = None
    if mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
    login_file = os.path.join(folder, "login")

    def authenticate(server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword) or not os.path.exists(login_file):
            return AuthResult(success=False, handled=False)
        with open(login_file, "rb") as f:
            user, _, password = f.read().strip().partition(b":")
        if auth_data.login == user and auth_data.password == password:
            return AuthResult(success=True, auth_data=auth_data.login)
        return AuthResult(success=False, handled=False)

    handler = Handler(folder)

    def factory():
        return SMTP(handler, hostname="ovrim-test", authenticator=authenticate,
                    auth_required=os.path.exists(login_file), auth_require_tls=False,
                    tls_context=context if mode == "starttls" else None)

    # A port the caller asks for (a setting that holds no more than 32767 takes no port the
    # system hands out), else the one the system gives.
    wanted = os.path.join(folder, "wanted-port")
    port = int(open(wanted).read()) if os.path.exists(wanted) else 0
    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(
        factory, "127.0.0.1", port, ssl=context if mode == "tls" else None))
    write_file(os.path.join(folder, "port"), str(server.sockets[0].getsockname()[1]).encode())
    loop.run_forever()


if __name__ == "__main__":
    main()
