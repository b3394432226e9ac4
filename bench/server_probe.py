#!/usr/bin/env python3
"""What one account or one feed can cost the stand-in service, from outside.

Starts build/server/quillory-server on a free port with a data folder of its
own and reports:
  - its memory (VmRSS, peak VmHWM) after 30 todo syncs with 1,000,000-character
    notes, and while 10 and then 16 clients read one full account at once,
    with another account's reply times meanwhile;
  - the CPU time of one events request for the costly feeds (minutely from
    1970 with a huge COUNT, secondly without end over a year) beside a small
    calendar, and how many events each calendar kept;
  - how long SIGTERM takes to end it while a feed is being expanded.
It only reports.

    bench/server_probe.py [--server build/server/quillory-server]
"""

import argparse
import concurrent.futures
import hashlib
import base64
import http.client
import json
import multiprocessing
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

VERIFIER = "probe-verifier-0123456789abcdefghijklmnopqrstuvwxyz-ABCDEFG"
DEVICE = "4d1a5b0e6c0c7d0a8f0e3a6c2f7b9d11"
REDIRECT = "http://127.0.0.1:53682/callback"


class Service:
    def __init__(self, binary, folder):
        seed = write_seed(folder)
        self.proc = subprocess.Popen(
            [binary, "--port", "0", "--data-dir", os.path.join(folder, "data"), "--seed", seed],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:(\d+)", line)
        if not match:
            raise SystemExit("the service did not start: " + line)
        self.port = int(match.group(1))

    def request(self, method, path, body=None, token=None, form=False, timeout=60):
        """`token` is what sign_in gave: the bearer token and its device."""
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        headers = {"Cache-Control": "deviceid=" + (token["device"] if token else DEVICE)}
        if token:
            headers["Authorization"] = "Bearer " + token["token"]
        data = None
        if body is not None:
            data = body if form else json.dumps(body)
            headers["Content-Type"] = "application/x-www-form-urlencoded" if form else "application/json"
        conn.request(method, path, body=data, headers=headers)
        res = conn.getresponse()
        payload = res.read()
        location = res.getheader("Location")
        conn.close()
        return res.status, payload, location

    def sign_in(self, email):
        challenge = base64.urlsafe_b64encode(hashlib.sha256(VERIFIER.encode()).digest()).rstrip(b"=").decode()
        query = urllib.parse.urlencode({"response_type": "code", "client_id": "quillory-desktop.dev",
                                        "redirect_uri": REDIRECT, "state": "s1", "code_challenge": challenge,
                                        "code_challenge_method": "S256"})
        _, page, _ = self.request("GET", "/dev-idp/authorize?" + query)
        req = re.search(rb'name="request" value="([0-9a-f]+)"', page).group(1).decode()
        form = urllib.parse.urlencode({"request": req, "email": email, "name": email.split("@")[0],
                                       "action": "allow"})
        _, _, location = self.request("POST", "/dev-idp/authorize", form, form=True)
        code = urllib.parse.parse_qs(urllib.parse.urlparse(location).query)["code"][0]
        form = urllib.parse.urlencode({"grant_type": "authorization_code", "code": code, "redirect_uri": REDIRECT,
                                       "client_id": "quillory-desktop.dev", "code_verifier": VERIFIER})
        _, token_reply, _ = self.request("POST", "/dev-idp/token", form, form=True)
        id_token = json.loads(token_reply)["id_token"]
        _, reply, _ = self.request("POST", "/v1/authentication/oauth2/mobile/google", {"token": id_token})
        token = json.loads(reply)["data"]
        middle = token.split(".")[1]
        claims = json.loads(base64.urlsafe_b64decode(middle + "=" * (-len(middle) % 4)))
        return {"token": token, "device": claims["device_id"]}

    def memory(self):
        fields = {}
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in ("VmRSS", "VmHWM"):
                    fields[key] = int(value.split()[0]) // 1024
        return fields

    def cpu_seconds(self):
        with open(f"/proc/{self.proc.pid}/stat") as f:
            parts = f.read().rsplit(")", 1)[1].split()
        return (int(parts[11]) + int(parts[12])) / os.sysconf("SC_CLK_TCK")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def calendar(events):
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n"


def rule_event(uid, start, rule):
    return (f"BEGIN:VEVENT\r\nUID:{uid}\r\nSUMMARY:{uid}\r\nDTSTART:{start}\r\nRRULE:{rule}\r\n"
            "END:VEVENT\r\n")


def write_seed(folder):
    feeds = {
        "minutely": calendar(rule_event("m", "19700101T000000Z", "FREQ=MINUTELY;COUNT=100000000")),
        "secondly": calendar(rule_event("s", "20240101T000000Z", "FREQ=SECONDLY")),
        "walking": calendar(rule_event("w", "19700101T000000Z", "FREQ=MINUTELY;BYSECOND=0")),
        "small": calendar("BEGIN:VEVENT\r\nUID:one\r\nSUMMARY:one\r\nDTSTART:20250304T090000Z\r\nEND:VEVENT\r\n"),
    }
    held = []
    for name, text in feeds.items():
        with open(os.path.join(folder, name + ".ics"), "w", newline="") as f:
            f.write(text)
        held.append({"url": f"https://feeds.example.org/{name}.ics", "file": name + ".ics"})
    os.makedirs(os.path.join(folder, "data"), exist_ok=True)
    path = os.path.join(folder, "seed.json")
    with open(path, "w") as f:
        json.dump({"calendar_feeds": held}, f)
    return path


def timed(fn):
    start = time.monotonic()
    result = fn()
    return result, (time.monotonic() - start) * 1000


def probe_todos(svc):
    ada, bob = svc.sign_in("ada@example.org"), svc.sign_in("bob@example.org")
    svc.request("POST", "/v1/todo/sync", {"upserts": [{"todo_ugid": "todo-bob-0001", "title": "Bob's"}]}, bob)
    print("todos: at start", svc.memory())
    statuses = []
    for i in range(30):
        row = {"todo_ugid": f"todo-big-{i:04d}", "title": "Big", "notes": "n" * 1_000_000,
               "client_updated_at_ms": 1}
        statuses.append(svc.request("POST", "/v1/todo/sync", {"upserts": [row]}, ada)[0])
    print(f"todos: 30 syncs with 1,000,000-character notes answered {sorted(set(statuses))};", svc.memory())
    # A full account, as far as the service allows: notes of 5,000 characters.
    skipped = 0
    for batch in range(6):
        rows = [{"todo_ugid": f"todo-full-{batch}-{i:03d}", "title": "Full", "notes": "n" * 4900,
                 "client_updated_at_ms": 1} for i in range(100)]
        status, reply, _ = svc.request("POST", "/v1/todo/sync", {"upserts": rows}, ada)
        skipped += len(json.loads(reply)["data"]["skipped"]) if status == 200 else 0
    _, reply, _ = svc.request("GET", "/v1/todo", token=ada)
    print(f"todos: full account {len(reply) / 1048576:.2f} MiB per reply, {skipped} rows refused for the limit")
    for readers in (10, 16):
        # The other account is timed from a process of its own, so that the
        # readers' threads here do not delay it.
        stop = multiprocessing.Event()
        found = multiprocessing.Queue()
        watcher = multiprocessing.Process(target=watch, args=(svc.port, bob, stop, found))
        watcher.start()
        with concurrent.futures.ThreadPoolExecutor(readers) as pool:
            codes = list(pool.map(lambda _: svc.request("GET", "/v1/todo", token=ada)[0], range(readers * 3)))
        stop.set()
        latencies = found.get()
        watcher.join()
        print(f"todos: {readers} parallel readers: {codes.count(200)} replies, {codes.count(429)} told to wait;",
              svc.memory(), f"other account max {max(latencies):.0f} ms, median "
              f"{sorted(latencies)[len(latencies) // 2]:.0f} ms over {len(latencies)} requests")


def watch(port, who, stop, found):
    svc = Service.__new__(Service)
    svc.port = port
    latencies = []
    while not stop.is_set():
        latencies.append(timed(lambda: svc.request("GET", "/v1/todo", token=who))[1])
        time.sleep(0.005)
    found.put(latencies)


def probe_feeds(svc):
    ada = svc.sign_in("cal@example.org")
    subs = {}
    for name in ("minutely", "secondly", "small"):
        _, reply, _ = svc.request("POST", "/v1/calendar/subscriptions",
                                  {"url": f"https://feeds.example.org/{name}.ics"}, ada)
        subs[json.loads(reply)["data"]["sub_ugid"]] = name
    for span in (("2025-03-03", "2025-03-09"), ("2025-01-01", "2025-12-31")):
        before = svc.cpu_seconds()
        (_, reply, _), ms = timed(lambda: svc.request("GET", f"/v1/calendar/events?from={span[0]}&to={span[1]}",
                                                      token=ada))
        data = json.loads(reply)["data"]
        kept = {}
        for e in data["events"]:
            kept[subs[e["sub_ugid"]]] = kept.get(subs[e["sub_ugid"]], 0) + 1
        cut = [subs[c["sub_ugid"]] for c in data["calendars"] if c.get("events_cut")]
        print(f"feeds {span[0]}..{span[1]}: {svc.cpu_seconds() - before:.2f} s CPU, {ms:.0f} ms, kept {kept}, "
              f"cut {cut}")


def probe_sigterm(binary):
    with tempfile.TemporaryDirectory() as folder:
        svc = Service(binary, folder)
        ada = svc.sign_in("term@example.org")
        svc.request("POST", "/v1/calendar/subscriptions", {"url": "https://feeds.example.org/walking.ics"}, ada)
        for name in ("minutely", "secondly"):
            svc.request("POST", "/v1/calendar/subscriptions", {"url": f"https://feeds.example.org/{name}.ics"}, ada)
        threads = [threading.Thread(target=lambda: svc.request("GET", "/v1/calendar/events?from=2025-01-01&to="
                                                                      "2025-12-31", token=ada))
                   for _ in range(8)]
        for t in threads:
            t.daemon = True
            t.start()
        # The replies are cut off by the end: that is what is measured.
        threading.excepthook = lambda args: None
        time.sleep(0.05)
        start = time.monotonic()
        svc.proc.send_signal(signal.SIGTERM)
        svc.proc.wait(30)
        print(f"sigterm during 8 expansions: ended in {time.monotonic() - start:.2f} s")


def main():
    parser = argparse.ArgumentParser()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--server", default=os.path.join(root, "build", "server", "quillory-server"))
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        svc = Service(args.server, folder)
        try:
            probe_todos(svc)
            probe_feeds(svc)
        finally:
            svc.stop()
    probe_sigterm(args.server)


if __name__ == "__main__":
    sys.exit(main())
