#!/usr/bin/python3
"""Starts the program as a person starts it, again and again, and reads what a
screen reader finds of it over the desktop's accessibility bus while it
starts: on the greeting the "Accept" button and the two documents' links,
then (pressed through the bus, typed with the keyboard) on the sign-in page
the named e-mail and password fields (the password reads its mask), and
once signed in the connect button named for what it does now.

    program_starts.py PROGRAM BACKEND-ADDRESS USER PASSWORD TEXTS-JSON

Needs the X server with a window manager, the session bus with an unlocked
keyring, and the accessibility bus (at-spi-bus-launcher): see
program_starts.sh. Exits 0 when every start published its tree, 1 when one
did not (with what it found)."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

APPLICATION = "OrlixVPN"
# A step that takes longer than this failed; the whole run is bounded by
# the test's own time limit.
STEP_LIMIT = 30


class Failure(Exception):
    pass


def texts_in(path, language):
    """The interface texts of one language, by key."""
    with open(path, encoding="utf-8") as source:
        entries = json.load(source)["keys"]
    return {entry["key"]: entry.get(language, entry["en"]) for entry in entries}


def session_call(name, path, interface, method, arguments, answer):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return bus.call_sync(name, path, interface, method, arguments, GLib.VariantType(answer),
                         Gio.DBusCallFlags.NONE, 10000, None).unpack()


def set_bus_enabled(enabled):
    """The desktop's accessibility switch (org.a11y.Status IsEnabled), as a
    screen reader turns it on."""
    session_call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                 GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", enabled))), "()")


def forget_sign_in():
    """Removes what the program keeps in the keyring, so the next start signs
    in again."""
    unlocked, locked = session_call("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                    "org.freedesktop.Secret.Service", "SearchItems",
                                    GLib.Variant("(a{ss})", ({"server": APPLICATION},)), "(aoao)")
    for path in unlocked + locked:
        session_call("org.freedesktop.secrets", path, "org.freedesktop.Secret.Item", "Delete", None, "(o)")


def application(pid):
    """The program's node on the bus, or None while it is not there."""
    desktop = pyatspi.Registry.getDesktop(0)
    Atspi.Accessible.clear_cache(desktop)
    for index in range(desktop.childCount):
        try:
            node = desktop.getChildAtIndex(index)
            if node is not None and node.name == APPLICATION and node.get_process_id() == pid:
                return node
        except Exception:  # an application that went away while it was read
            continue
    return None


def read_tree(pid):
    """Every node under the program's application node: (role, name, states, node)."""
    app = application(pid)
    if app is None:
        return []
    Atspi.Accessible.clear_cache(app)
    found = []

    def walk(node, depth):
        if node is None or depth > 80 or len(found) > 5000:
            return
        try:
            states = {pyatspi.stateToString(state) for state in node.getState().getStates()}
            found.append((node.getRoleName(), node.name or "", states, node))
            for index in range(node.childCount):
                walk(node.getChildAtIndex(index), depth + 1)
        except Exception:  # a node that went away while it was read
            return

    walk(app, 0)
    return found


def describe(tree):
    nameless = sum(1 for role, name, _, _ in tree if role == "filler" and not name)
    lines = [f"  {role} {name!r} {sorted(states)}" for role, name, states, _ in tree if role != "filler" or name]
    return "\n".join(lines + [f"  and {nameless} nameless fillers"])


def shown(tree, role, name):
    """The node of that role and name that is on screen, or None."""
    for node_role, node_name, states, node in tree:
        if node_role == role and node_name == name and "showing" in states:
            return node
    return None


def wait_for(pid, process, wanted, what):
    """Reads the tree until every (role, name) of `wanted` is on screen;
    answers the nodes in that order."""
    deadline = time.monotonic() + STEP_LIMIT
    tree = []
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise Failure(f"{what}: the program ended ({process.returncode})")
        tree = read_tree(pid)
        nodes = [shown(tree, role, name) for role, name in wanted]
        if all(node is not None for node in nodes):
            return nodes
        time.sleep(0.1)
    raise Failure(f"{what}: not published within {STEP_LIMIT} s; wanted {wanted}; found:\n{describe(tree)}")


def act(node, action):
    """Does a node's action by name (Qt: "Press", "SetFocus")."""
    for index in range(node.get_n_actions()):
        if node.get_action_name(index) == action:
            node.do_action(index)
            return
    raise Failure(f"{node.getRoleName()} {node.name!r} has no action {action}")


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "5", "--", text], check=True, timeout=30)


def activate_window(pid):
    """Has the window manager give the program's window the keyboard."""
    deadline = time.monotonic() + STEP_LIMIT
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", f"^{APPLICATION}$"],
                               capture_output=True, text=True, timeout=10).stdout.split()
        if found:
            subprocess.run(["xdotool", "windowactivate", found[0]], timeout=10,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return
        time.sleep(0.1)
    raise Failure("the program's window did not appear")


def wait_until_covered(pid, process, role, name, what):
    """Reads the tree until that control is no longer on screen."""
    deadline = time.monotonic() + STEP_LIMIT
    while time.monotonic() < deadline:
        if shown(read_tree(pid), role, name) is None:
            return
        time.sleep(0.1)
    raise Failure(f"{what}: {role} {name!r} stays on screen under the page over it")


def one_start(arguments, texts, language, switch_on_later, look_under=False):
    program, address, user, password = arguments
    home = tempfile.mkdtemp(prefix="orlix-a11y-")
    environment = dict(os.environ)
    for key in ("LC_ALL", "LC_MESSAGES", "LANGUAGE", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_QPA_PLATFORM"):
        environment.pop(key, None)
    environment.update({
        "LANG": f"{language}_{language.upper() if language != 'en' else 'US'}.UTF-8",
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_STATE_HOME": os.path.join(home, "state"),
        "XDG_RUNTIME_DIR": home,
    })
    if switch_on_later:
        # Off, and the bus's address gone from the X server (where Qt would
        # find it and join whatever the switch says): the program learns of
        # the bus from the session bus only.
        set_bus_enabled(False)
        subprocess.run(["xprop", "-root", "-remove", "AT_SPI_BUS"], check=True, timeout=10)
    log = open(os.path.join(home, "program.log"), "w+", encoding="utf-8")
    process = subprocess.Popen([program, "--engine=simulated", f"--api-base={address}/api"], env=environment,
                               stdout=log, stderr=subprocess.STDOUT)
    try:
        if switch_on_later:
            # The screen reader comes once the program runs.
            activate_window(process.pid)
            set_bus_enabled(True)
        accept, _, _ = wait_for(process.pid, process, [
            ("push button", texts["accept"]),
            ("link", texts["termsOfUse"]),
            ("link", texts["privacyPolicy"]),
        ], "the greeting")
        activate_window(process.pid)
        if look_under:
            # A document's page covers the greeting: nothing of it is on screen.
            act(shown(read_tree(process.pid), "link", texts["termsOfUse"]), "Press")
            (back,) = wait_for(process.pid, process, [("push button", texts["back"])], "the terms page")
            wait_until_covered(process.pid, process, "push button", texts["accept"], "the terms page")
            act(back, "Press")
            (accept,) = wait_for(process.pid, process, [("push button", texts["accept"])], "the greeting again")
        act(accept, "Press")
        (proceed,) = wait_for(process.pid, process, [("push button", texts["continueButton"])], "the permission page")
        act(proceed, "Press")
        email, secret, sign_in = wait_for(process.pid, process, [
            ("text", texts["emailHint"]),
            ("password text", texts["password"]),
            ("push button", texts["signIn"]),
        ], "the sign-in page")
        act(email, "SetFocus")
        type_text(user)
        act(secret, "SetFocus")
        type_text(password)
        read = ""
        deadline = time.monotonic() + STEP_LIMIT
        while len(read) < len(password) and time.monotonic() < deadline:
            read = secret.queryText().getText(0, -1)
            time.sleep(0.05)
        if read != read[:1] * len(password) or read[:1] in password:
            raise Failure(f"the password field reads {read!r}, not its mask")
        act(sign_in, "Press")
        wait_for(process.pid, process, [("push button", texts["connectButtonTitle"])], "home")
        if look_under:
            # The server list's page covers home.
            (servers,) = wait_for(process.pid, process, [("page tab", "Servers")], "the sidebar")
            act(servers, "Press")
            wait_until_covered(process.pid, process, "push button", texts["connectButtonTitle"], "the servers page")
    except Failure:
        log.seek(0)
        sys.stderr.write("the program said:\n" + log.read()[-4000:] + "\n")
        raise
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        log.close()
        shutil.rmtree(home, ignore_errors=True)
        forget_sign_in()
        if switch_on_later:
            set_bus_enabled(True)


def main():
    # Its replacement is not in every version of the bus's library.
    warnings.filterwarnings("ignore", message=".*get_action_name is deprecated")
    program, address, user, password, texts_path = sys.argv[1:6]
    starts = [("en", False)] * 5 + [("en", True), ("ru", False)]
    failed = 0
    for number, (language, later) in enumerate(starts, 1):
        began = time.monotonic()
        label = f"start {number} ({language}{', bus switched on after start' if later else ''})"
        try:
            one_start((program, address, user, password), texts_in(texts_path, language), language, later,
                      look_under=number == 1)
            print(f"{label}: complete tree in {time.monotonic() - began:.1f} s", flush=True)
        except Failure as failure:
            failed += 1
            print(f"{label}: FAILED: {failure}", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
