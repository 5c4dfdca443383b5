#!/usr/bin/env bash
# SIGTERM and SIGINT end the editor while it opens its display and the X
# server never answers: a fake server takes the connection and stays silent,
# so the editor waits inside the display's opening. It ends at once, by
# itself (not killed by the signal), with 143 after SIGTERM and 130 after
# SIGINT, and leaves no file in its directory. Arguments: the binary, the
# source directory.
set -uo pipefail
binary=$1
command -v python3 >/dev/null || exit 77

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$binary" "$work" <<'PYTHON'
import os, signal, socket, subprocess, sys

binary, work = os.path.abspath(sys.argv[1]), sys.argv[2]
deadline_seconds = 120

# A display of our own: the first free TCP port 6000+N.
server = socket.socket()
for number in range(100, 1000):
    try:
        server.bind(("127.0.0.1", 6000 + number))
        break
    except OSError:
        continue
else:
    print("no free display port")
    sys.exit(1)
server.listen(4)
server.settimeout(deadline_seconds)

status = 0
for name, expected in (("SIGTERM", 143), ("SIGINT", 130)):
    directory = os.path.join(work, name)
    os.mkdir(directory)
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    environment["DISPLAY"] = "127.0.0.1:%d" % number
    environment["SDL_AUDIODRIVER"] = "disk"
    environment["SDL_DISKAUDIOFILE"] = "/dev/null"
    with open(os.path.join(work, name + ".txt"), "wb") as console:
        editor = subprocess.Popen([binary], cwd=directory, env=environment,
                                  stdin=subprocess.DEVNULL, stderr=console)
        # Taken, the connection is the editor's: it waits for the answer
        # to its greeting, which never comes.
        try:
            connection, _ = server.accept()
        except socket.timeout:
            print("%s: the editor never connected" % name)
            editor.kill()
            editor.wait()
            status = 1
            continue
        if editor.poll() is not None:
            print("%s: the editor ended before the signal, code %d" % (name, editor.returncode))
            status = 1
            connection.close()
            continue
        editor.send_signal(getattr(signal, name))
        try:
            code = editor.wait(timeout=deadline_seconds)
        except subprocess.TimeoutExpired:
            print("%s: the editor did not end" % name)
            editor.kill()
            editor.wait()
            status = 1
            connection.close()
            continue
        connection.close()
    if code != expected:
        print("%s: exit code %d, not %d (a negative code: killed by the signal)" % (name, code, expected))
        status = 1
    left = sorted(os.listdir(directory))
    if left:
        print("%s: left behind: %s" % (name, " ".join(left)))
        status = 1
sys.exit(status)
PYTHON
