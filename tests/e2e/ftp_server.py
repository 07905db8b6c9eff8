"""An anonymous read-only FTP server on 127.0.0.1, port 21, for the VM pack tests (run with the
python3 that has python3-pyftpdlib):

    ftp_server.py FOLDER BANNER

It greets with BANNER, so that the test knows it reached this server and no other one."""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

folder, banner = sys.argv[1], sys.argv[2]
authorizer = DummyAuthorizer()
authorizer.add_anonymous(folder)
FTPHandler.authorizer = authorizer
FTPHandler.banner = banner
FTPServer(("127.0.0.1", 21), FTPHandler).serve_forever()
