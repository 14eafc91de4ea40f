#!/usr/bin/env python3
"""Times plendra-cli sync side by side with vdirsyncer against a Radicale of its own.

In one run, against one Radicale started on a free 127.0.0.1 port with its storage in a
temporary folder:
  - a first sync of 1,000 items (events, tasks and contacts) into empty collections, by
    plendra-cli from a program folder that imported them and by vdirsyncer from a folder
    holding them as files, and beside both the server's floor: the same items sent as plain
    sequential PUTs;
  - a no-change sync of 10,000 items that both sides already hold (the server's storage
    written on disk, since uploading them takes a quarter of an hour): each client's first
    sync links them untimed, then the no-change runs are timed, in turn, with the requests
    each sent, counted in the server's log.
Prints the machine and the table of goals with this run's figures.

  bench/sync_benchmark.py [--rounds N] [--first-rounds N] [--cpus LIST] [--keep]

Needs radicale and vdirsyncer (Debian packages). Builds the release tools into build-bench/.
"""

import argparse
import base64
import http.client
import json
import os
import platform
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import uuid
from xml.etree import ElementTree

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build-bench")
CLI = os.path.join(BUILD, "src", "cli", "plendra-cli")
TEMPLATE = os.path.join(ROOT, "data", "db", "default.tdb")
PASSWORD = "bench-server-password"
NAMESPACE = uuid.UUID("6f1c2d0e-3b7a-4c55-9a0e-2f8d41b6c7a1")

CALENDAR_PROPS = {
    "tag": "VCALENDAR",
    "D:displayname": "Plendra",
    "C:supported-calendar-component-set": "VEVENT,VTODO",
}
ADDRESS_BOOK_PROPS = {"tag": "VADDRESSBOOK", "D:displayname": "Plendra"}


# --- The items ---------------------------------------------------------------------------


def body(lines):
    """The content lines as a body; each is short enough to need no folding, so that no client
    or server folds it differently from another."""
    for line in lines:
        assert len(line.encode()) <= 75, line
    return "".join(line + "\r\n" for line in lines)


def event_lines(uid, i):
    month, day = 1 + i % 12, 1 + i % 28
    date = f"2027{month:02}{day:02}"
    place = f"Переговорная {i}" if i % 10 == 0 else f"Переговорная {i % 100}"
    lines = ["BEGIN:VEVENT", f"UID:{uid}", "DTSTAMP:20270101T000000Z"]
    if i % 7 == 0:
        lines += [f"DTSTART;VALUE=DATE:{date}", f"SUMMARY:День рождения коллеги {i}"]
    else:
        hour = 8 + i % 10
        lines += [
            f"DTSTART:{date}T{hour:02}0000",
            f"DTEND:{date}T{hour + 1:02}3000",
            f"SUMMARY:Встреча {i} по проекту «Север»",
            f"LOCATION:{place}",
        ]
    lines.append(f"CATEGORIES:Работа {i % 20}")
    if i % 5 == 0:
        lines.append("RRULE:FREQ=WEEKLY")
    if i % 3 == 0:
        lines += ["BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER:-PT15M", "DESCRIPTION:Встреча",
                  "END:VALARM"]
    return lines + ["END:VEVENT"]


def task_lines(uid, i):
    month, day = 1 + i % 12, 1 + i % 28
    lines = [
        "BEGIN:VTODO",
        f"UID:{uid}",
        "DTSTAMP:20270101T000000Z",
        f"SUMMARY:Задача {i}: подготовить отчёт",
        f"DUE;VALUE=DATE:2027{month:02}{day:02}",
        f"PRIORITY:{1 + i % 9}",
    ]
    if i % 4 == 0:
        lines.append("STATUS:COMPLETED")
    return lines + ["END:VTODO"]


def contact_lines(uid, i):
    lines = [
        "BEGIN:VCARD",
        "VERSION:3.0",
        f"UID:{uid}",
        f"N:Фамилия{i};Имя{i % 97};Отчество;;",
        f"FN:Имя{i % 97} Фамилия{i}",
        f"TEL;TYPE=VOICE:+7 495 {1000000 + i}",
        f"TEL;TYPE=CELL:+7 916 {2000000 + i}",
        f"ADR;TYPE=HOME:;;ул. Ленина\\, {i % 200};Москва;;{101000 + i % 900};РФ",
        f"EMAIL;TYPE=INTERNET:user{i}@example.ru",
        f"NOTE:Заметка {i}: позвонить после обеда",
    ]
    if i % 2 == 0:
        lines.append(f"BDAY:19{60 + i % 40}-{1 + i % 12:02}-{1 + i % 28:02}")
    if i % 3 == 0:
        lines.append(f"CATEGORIES:Группа {i % 30}")
    return lines + ["END:VCARD"]


def generated_items(count, name):
    """count items, half contacts, 35 % events and 15 % tasks, as (kind, uid, component lines);
    the same count and name give the same items."""
    items = []
    for i in range(count):
        share = i % 20
        kind = "contact" if share < 10 else "event" if share < 17 else "task"
        uid = str(uuid.uuid5(NAMESPACE, f"{name}-{i}")).upper()
        make = {"contact": contact_lines, "event": event_lines, "task": task_lines}[kind]
        items.append((kind, uid, make(uid, i)))
    return items


CALENDAR_HEAD = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Bench//Sync//RU"]


def item_file(kind, lines):
    """The body of the item as the server and vdirsyncer's folder hold it."""
    return body(lines if kind == "contact" else CALENDAR_HEAD + lines + ["END:VCALENDAR"])


def file_extension(kind):
    return ".vcf" if kind == "contact" else ".ics"


def collection_of(kind):
    return "contacts" if kind == "contact" else "calendar"


# --- The server -------------------------------------------------------------------------


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def answers(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


class Radicale:
    """Radicale on a free loopback port, its storage, users and log in folder; the log at info
    level names every request, which is how the requests of a run are counted."""

    def __init__(self, folder, users, pin):
        self.folder = folder
        self.storage = os.path.join(folder, "collections")
        self.log_path = os.path.join(folder, "server.log")
        with open(os.path.join(folder, "users"), "w") as f:
            f.writelines(f"{user}:{PASSWORD}\n" for user in users)
        for _ in range(3):
            if self._start(free_port(), pin):
                return
        raise RuntimeError("Radicale did not start:\n" + open(self.log_path).read())

    def _start(self, port, pin):
        self.port = port
        config = os.path.join(self.folder, "config")
        with open(config, "w") as f:
            f.write(
                f"[server]\nhosts = 127.0.0.1:{port}\n"
                f"[auth]\ntype = htpasswd\nhtpasswd_filename = {self.folder}/users\n"
                "htpasswd_encryption = plain\ndelay = 0\n"
                f"[storage]\nfilesystem_folder = {self.storage}\n"
                "[logging]\nlevel = info\n")
        log = open(self.log_path, "a")
        self.process = subprocess.Popen(pin + ["radicale", "--config", config], stdout=log,
                                        stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return False
            if answers(port):
                return True
            time.sleep(0.03)
        self.stop()
        return False

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def url(self, path):
        return f"http://127.0.0.1:{self.port}{path}"

    def log_size(self):
        return os.path.getsize(self.log_path)

    def requests(self, since):
        """The methods of the requests logged after the log's size was since, and the answers:
        method, path and the seconds the server took."""
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            f.seek(since)
            log = f.read()
        answered = re.findall(r"\[INFO\] (\w+) response status for '([^']*)'.* in ([0-9.]+) "
                              "seconds", log)
        return (re.findall(r"\[INFO\] (\w+) request for ", log),
                [(method, path, float(seconds)) for method, path, seconds in answered])

    def seed(self, user, items):
        """Writes user's calendar and address book, both named Plendra, holding items, straight
        into the storage as Radicale keeps it: a folder per collection with its properties and
        a file per item named by its href."""
        home = os.path.join(self.storage, "collection-root", user)
        for name, props in (("calendar", CALENDAR_PROPS), ("contacts", ADDRESS_BOOK_PROPS)):
            os.makedirs(os.path.join(home, name), exist_ok=True)
            with open(os.path.join(home, name, ".Radicale.props"), "w") as f:
                json.dump(props, f, sort_keys=True)
        for kind, uid, lines in items:
            path = os.path.join(home, collection_of(kind), uid + file_extension(kind))
            with open(path, "w", newline="", encoding="utf-8") as f:
                f.write(item_file(kind, lines))

    def connection(self):
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=600)

    def listed(self, user, collection):
        """How many items a PROPFIND of the collection lists with their ETags."""
        connection = self.connection()
        body = ('<?xml version="1.0"?><propfind xmlns="DAV:"><prop><getetag/></prop>'
                "</propfind>")
        connection.request("PROPFIND", f"/{user}/{collection}/", body, {
            **authorization(user), "Depth": "1", "Content-Type": "application/xml"})
        response = connection.getresponse()
        text = response.read()
        connection.close()
        if response.status != 207:
            raise RuntimeError(f"PROPFIND of /{user}/{collection}/: {response.status}")
        hrefs = [response.findtext("{DAV:}href")
                 for response in ElementTree.fromstring(text).iter("{DAV:}response")
                 if response.findtext(".//{DAV:}getetag")]
        return sum(not href.endswith(f"/{collection}/") for href in hrefs)


def authorization(user):
    token = base64.b64encode(f"{user}:{PASSWORD}".encode()).decode()
    return {"Authorization": "Basic " + token}


# --- The clients -------------------------------------------------------------------------


def run_timed(command, pin, what):
    started = time.perf_counter()
    done = subprocess.run(pin + command, capture_output=True, text=True)
    elapsed = time.perf_counter() - started
    if done.returncode != 0:
        raise RuntimeError(f"{what} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
    return elapsed, done.stdout + done.stderr


class Plendra:
    """A program folder whose user database imported the items, synced by plendra-cli."""

    def __init__(self, folder, user, items, server, password_file):
        self.user = user
        self.server = server
        self.password_command = f"cat {password_file}"
        os.makedirs(os.path.join(folder, "db"))
        with open(os.path.join(folder, "db", "counter.tpc"), "w", newline="") as f:
            f.write("0\r\n")
        self.database = os.path.join(folder, "db", user + ".tdb")
        subprocess.run([CLI, "encode", TEMPLATE, "-o", self.database], check=True,
                       capture_output=True)
        calendar = [line for kind, _, lines in items if kind != "contact" for line in lines]
        contacts = [line for kind, _, lines in items if kind == "contact" for line in lines]
        for command, name, text in (
                ("import-ics", "items.ics", body(CALENDAR_HEAD + calendar + ["END:VCALENDAR"])),
                ("import-vcf", "items.vcf", body(contacts))):
            path = os.path.join(folder, name)
            with open(path, "w", newline="", encoding="utf-8") as f:
                f.write(text)
            subprocess.run([CLI, command, self.database, path], check=True, capture_output=True)

    def sync(self, pin):
        return run_timed([CLI, "sync", self.database, "--url",
                          self.server.url(f"/{self.user}/"), "--user", self.user,
                          "--password-command", self.password_command], pin, "plendra-cli sync")


class Vdirsyncer:
    """vdirsyncer with its own configuration and status, pairing a calendar and an address
    book of user with folders holding the items as files."""

    def __init__(self, folder, user, items, server, password_file):
        self.config = os.path.join(folder, "config")
        pairs = []
        for name, dav in (("calendar", "caldav"), ("contacts", "carddav")):
            local = os.path.join(folder, name)
            os.makedirs(local)
            extension = ".ics" if name == "calendar" else ".vcf"
            pairs.append(f"""
[pair {name}]
a = "{name}_local"
b = "{name}_server"
collections = null

[storage {name}_local]
type = "filesystem"
path = "{local}"
fileext = "{extension}"

[storage {name}_server]
type = "{dav}"
url = "{server.url(f'/{user}/{name}/')}"
username = "{user}"
password.fetch = ["command", "cat", "{password_file}"]
""")
        with open(self.config, "w") as f:
            f.write(f'[general]\nstatus_path = "{folder}/status/"\n' + "".join(pairs))
        for kind, uid, lines in items:
            path = os.path.join(folder, collection_of(kind), uid + file_extension(kind))
            with open(path, "w", newline="", encoding="utf-8") as f:
                f.write(item_file(kind, lines))

    def discover(self, pin):
        return run_timed(["vdirsyncer", "-c", self.config, "discover"], pin, "vdirsyncer discover")

    def sync(self, pin):
        return run_timed(["vdirsyncer", "-c", self.config, "sync"], pin, "vdirsyncer sync")


def plain_puts(server, user, items):
    """Sends the items one after another as plain PUTs, as fast as the server takes them; the
    seconds they took."""
    connection = server.connection()
    started = time.perf_counter()
    for kind, uid, lines in items:
        connection.request("PUT", f"/{user}/{collection_of(kind)}/{uid}{file_extension(kind)}",
                           item_file(kind, lines).encode(), {
                               **authorization(user), "If-None-Match": "*",
                               "Content-Type": "text/vcard" if kind == "contact" else
                               "text/calendar"})
        response = connection.getresponse()
        response.read()
        if response.status not in (201, 204):
            raise RuntimeError(f"plain PUT of {uid}: {response.status}")
    elapsed = time.perf_counter() - started
    connection.close()
    return elapsed


# --- The run -----------------------------------------------------------------------------


class Measurement:
    """One sync: its seconds, what the client said, the methods of the requests it sent and the
    seconds the server took to answer them."""

    def __init__(self, server, sync, pin):
        since = server.log_size()
        self.seconds, self.output = sync(pin)
        self.methods, self.answers = server.requests(since)
        self.server_seconds = sum(seconds for _, _, seconds in self.answers)

    def requests_text(self):
        counts = {}
        for method in self.methods:
            counts[method] = counts.get(method, 0) + 1
        return f"{len(self.methods)} (" + ", ".join(
            f"{n} {m}" for m, n in sorted(counts.items())) + ")"

    def note(self, what):
        said = f"; it said: {' '.join(self.output.split())}" if what.startswith("plendra") else ""
        method, path, longest = max(self.answers, key=lambda answer: answer[2])
        return (f"{what}: {seconds_text(self.seconds)}, requests {self.requests_text()}, "
                f"the server's answers {seconds_text(self.server_seconds)} (the longest "
                f"{method} {path} {seconds_text(longest)}){said}")


def seconds_text(value):
    return f"{value:.2f} s"


def build():
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "--parallel", "6", "--target", "plendra-cli",
                    "plendra-cli-exchange"], check=True, stdout=subprocess.DEVNULL)


def check_listed(server, user, items, what):
    for collection, kinds in (("calendar", ("event", "task")), ("contacts", ("contact",))):
        expected = sum(kind in kinds for kind, _, _ in items)
        listed = server.listed(user, collection)
        if listed != expected:
            raise RuntimeError(f"{what}: the server lists {listed} of {expected} items in "
                               f"/{user}/{collection}/")


def first_sync(server, work, password_file, items, rounds, pin, notes):
    """Part (a): the seconds of plendra-cli's and vdirsyncer's first syncs and of the plain
    PUTs, medians over rounds, each round into empty collections of users of its own, in
    another order."""
    times = {"plendra": [], "vdirsyncer": [], "puts": []}
    for r in range(rounds):
        users = {name: f"{name}-first-{r}" for name in times}
        for user in users.values():
            server.seed(user, [])
        plendra = Plendra(os.path.join(work, f"plendra-first-{r}"), users["plendra"], items,
                          server, password_file)
        vdirsyncer = Vdirsyncer(os.path.join(work, f"vdirsyncer-first-{r}"), users["vdirsyncer"],
                                items, server, password_file)
        vdirsyncer.discover(pin)
        runs = {
            "plendra": plendra.sync,
            "vdirsyncer": vdirsyncer.sync,
            "puts": lambda _: (plain_puts(server, users["puts"], items), ""),
        }
        order = list(times)
        for name in order[r % 3:] + order[:r % 3]:
            run = Measurement(server, runs[name], pin)
            times[name].append(run.seconds)
            what = "the plain PUTs" if name == "puts" else f"{name}'s first sync"
            notes.append(run.note(f"{what} of {len(items):,}, round {r + 1}"))
        for name, user in users.items():
            check_listed(server, user, items, f"after {name}'s first sync")
    return {name: statistics.median(values) for name, values in times.items()}


def no_change_sync(server, work, password_file, items, rounds, pin, notes):
    """Part (b): both clients and the server hold the items; after an untimed first sync of
    each, the timed no-change runs in turn. The runs of each client, by name."""
    users = {"plendra": "plendra-same", "vdirsyncer": "vdirsyncer-same"}
    for user in users.values():
        server.seed(user, items)
    plendra = Plendra(os.path.join(work, "plendra-same"), users["plendra"], items, server,
                      password_file)
    vdirsyncer = Vdirsyncer(os.path.join(work, "vdirsyncer-same"), users["vdirsyncer"], items,
                            server, password_file)
    # The first listing also fills the server's cache of the items it parsed.
    for user in users.values():
        check_listed(server, user, items, "the seeded storage")
    notes.append(f"a PROPFIND of each seeded collection lists all its items ({len(items):,} "
                 "a client)")
    notes.append(Measurement(server, plendra.sync, pin).note(
        f"plendra's linking first sync of {len(items):,} (untimed)"))
    vdirsyncer.discover(pin)
    notes.append(Measurement(server, vdirsyncer.sync, pin).note(
        f"vdirsyncer's first sync of {len(items):,} (untimed)"))

    runs = {"plendra": [], "vdirsyncer": []}
    clients = {"plendra": plendra, "vdirsyncer": vdirsyncer}
    for r in range(rounds):
        for name in (list(runs) if r % 2 == 0 else list(reversed(runs))):
            runs[name].append(Measurement(server, clients[name].sync, pin))
    for name, measured in runs.items():
        notes.append(measured[0].note(f"{name}'s no-change sync, the first of {rounds}"))
    return runs


def machine():
    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                if line.startswith("model name")), "?")
    memory = next(int(line.split()[1]) for line in open("/proc/meminfo")
                  if line.startswith("MemTotal")) / 1024 ** 2
    return (f"{cpu}, {os.cpu_count()} cores, {memory:.0f} GiB, Linux {platform.release()}, "
            f"load average {os.getloadavg()[0]:.1f}")


def table(first, same, first_items, same_items):
    """The table of goals: work, plendra, measured against, ratio, goal, verdict."""
    def median(runs, field):
        return statistics.median(getattr(run, field) for run in runs)

    ours, theirs = median(same["plendra"], "seconds"), median(same["vdirsyncer"], "seconds")
    served = median(same["plendra"], "server_seconds")
    collections = 2
    requests = {name: sorted({run.requests_text() for run in runs}) for name, runs in same.items()}
    sent = {len(run.methods) for run in same["plendra"]}
    vdirsyncer = f"{seconds_text(first['vdirsyncer'])} (vdirsyncer sync)"
    return [
        (f"first sync, {first_items:,} items into empty collections",
         seconds_text(first["plendra"]), vdirsyncer,
         f"{first['plendra'] / first['vdirsyncer']:.2f}", "≤ 1 ×",
         first["plendra"] <= first["vdirsyncer"]),
        (f"floor: {first_items:,} plain sequential PUTs ({first_items / first['puts']:.1f} "
         "PUT/s)", seconds_text(first["puts"]), vdirsyncer,
         f"{first['puts'] / first['vdirsyncer']:.2f}", "", None),
        (f"no-change sync, {same_items:,} items", seconds_text(ours),
         f"{seconds_text(theirs)} (vdirsyncer sync)", f"{ours / theirs:.2f}", "≤ 1 ×",
         ours <= theirs),
        ("floor: the server's answers to plendra's no-change requests", seconds_text(served),
         f"{seconds_text(theirs)} (vdirsyncer sync)", f"{served / theirs:.2f}", "", None),
        (f"no-change sync, {same_items:,} items, requests", " or ".join(requests["plendra"]),
         " or ".join(requests["vdirsyncer"]) + " (vdirsyncer sync)", "",
         f"1 a collection ({collections})", sent == {collections}),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rounds", type=int, default=5,
                        help="timed no-change runs of each client (5)")
    parser.add_argument("--first-rounds", type=int, default=3,
                        help="first syncs of each client, each into new collections (3)")
    parser.add_argument("--first-items", type=int, default=1000)
    parser.add_argument("--same-items", type=int, default=10000)
    parser.add_argument("--cpus", help="the cores the server and clients run on (taskset -c)")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    options = parser.parse_args()
    pin = ["taskset", "-c", options.cpus] if options.cpus else []
    for program in ("radicale", "vdirsyncer"):
        if shutil.which(program) is None:
            sys.exit(f"{program} is missing: apt-get install {program}")
    build()

    work = tempfile.mkdtemp(prefix="plendra-sync-bench-")
    password_file = os.path.join(work, "password")
    with open(password_file, "w") as f:
        f.write(PASSWORD + "\n")
    os.chmod(password_file, 0o600)
    users = [f"{name}-first-{r}" for r in range(options.first_rounds)
             for name in ("plendra", "vdirsyncer", "puts")] + ["plendra-same", "vdirsyncer-same"]
    server = None
    notes = []
    try:
        server = Radicale(work, users, pin)
        first = first_sync(server, work, password_file,
                           generated_items(options.first_items, "first"), options.first_rounds,
                           pin, notes)
        same = no_change_sync(server, work, password_file,
                              generated_items(options.same_items, "same"), options.rounds, pin,
                              notes)
    finally:
        if server:
            server.stop()
        if options.keep:
            print(f"kept {work}", file=sys.stderr)
        else:
            shutil.rmtree(work, ignore_errors=True)

    print(machine())
    print()
    print("| work | plendra | measured against | ratio | goal | |")
    print("| --- | --- | --- | --- | --- | --- |")
    for work_text, ours, against, ratio, goal, met in table(first, same, options.first_items,
                                                            options.same_items):
        verdict = "floor" if met is None else "met" if met else "not met"
        print(f"| {work_text} | {ours} | {against} | {ratio} | {goal} | {verdict} |")
    print()
    print(f"plendra's first sync against the floor: {first['plendra'] / first['puts']:.2f}")
    for note in notes:
        print("- " + note)


if __name__ == "__main__":
    main()
