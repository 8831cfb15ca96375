"""An FTP peer that misbehaves on purpose, for the client's failure tests.

Prints its port first; serves one client. Both modes log on and answer PASV
and RETR, then send 5 bytes of the file: --mode silent-transfer then falls
silent, --mode close-transfer closes the data connection and reports 426.
"""
import argparse
import socket

parser = argparse.ArgumentParser()
parser.add_argument("--mode", required=True)
args = parser.parse_args()

listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
data_listener = socket.socket()
data_listener.bind(("127.0.0.1", 0))
data_listener.listen(1)
print(listener.getsockname()[1], flush=True)

control, _ = listener.accept()
reader = control.makefile("rb")
control.sendall(b"220 scripted peer\r\n")
held = []
for raw in reader:
    command = raw.decode("latin-1").strip().split(" ")[0].upper()
    if command == "USER":
        control.sendall(b"331 password please\r\n")
    elif command == "PASS":
        control.sendall(b"230 in\r\n")
    elif command == "TYPE":
        control.sendall(b"200 type set\r\n")
    elif command == "PASV":
        port = data_listener.getsockname()[1]
        control.sendall(("227 Entering Passive Mode (127,0,0,1,%d,%d).\r\n" % (port >> 8, port & 255)).encode())
    elif command == "PWD":
        control.sendall(b'257 "/" is the current directory\r\n')
    elif command == "CWD":
        control.sendall(b"250 ok\r\n")
    elif command == "RETR":
        control.sendall(b"150 here it comes\r\n")
        data, _ = data_listener.accept()
        data.sendall(b"12345")
        if args.mode == "close-transfer":
            data.close()
            control.sendall(b"426 connection closed; transfer aborted\r\n")
        else:
            held.append(data)
    elif command == "QUIT":
        control.sendall(b"221 bye\r\n")
        break
    else:
        control.sendall(b"502 not here\r\n")
