"""A local FTP server for the tests.

Listens on 127.0.0.1 at a free port and prints that port as its first line.
Users: "user"/"Secr3tWord" and the default login "ftp"/"zqw", both at --home.
"""
import argparse
import logging

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--home", required=True)
parser.add_argument("--multiline", action="store_true", help="220- greeting and 230- log-on replies")
parser.add_argument("--masquerade", help="address PASV names instead of the real one")
parser.add_argument("--no-size", action="store_true", help="answer SIZE as an unknown command")
parser.add_argument("--read-only", action="store_true", help="refuse stores (550)")
args = parser.parse_args()

permissions = "elr" if args.read_only else "elradfmwMT"
long_text = "Welcome to the Lumora test server; this line is long enough to be sent in pieces."
login = long_text if args.multiline else "Login successful."
authorizer = DummyAuthorizer()
authorizer.add_user("user", "Secr3tWord", args.home, perm=permissions, msg_login=login)
authorizer.add_user("ftp", "zqw", args.home, perm=permissions, msg_login=login)


class Handler(FTPHandler):
    pass


Handler.authorizer = authorizer
Handler.auth_failed_timeout = 0
if args.multiline:
    Handler.banner = long_text
if args.masquerade:
    Handler.masquerade_address = args.masquerade
if args.no_size:
    Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k != "SIZE"}

logging.basicConfig(level=logging.WARNING)
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
