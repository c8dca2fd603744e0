#!/usr/bin/env python3
"""The analytics run's HTTP server on 127.0.0.1 (port 0: the system picks it; the first line
printed is "port <n>"). A POST to "/config" answers the configuration below (with a "prefs" section
for the remote settings) with an ETag and logs "config lines=<n> newline-end=<0|1> keys=<the common
header's keys>"; a POST to "/events" answers 200 and logs "event <type>" for each event line of the
body (after its "common" line), followed by "message <type> <the event's message as JSON>"; a POST
to "/api/v2/projects/<project>/reports" answers 200 and logs "crash counter=<n> type=<exception
type> message=<its message>", or for a native crash's report "native signal=<its signal's name>
name=<the bundle identifier> threads=<n>", then "native keys <the report's keys, in order>" and
"native log <message>" for each of its log lines. The configuration turns performance
reporting's events on."""
import http.server
import json
import re
import sys

CONFIG = json.dumps({"connect": {"session": {"grouping": {"max_timeout_in_sec": 1}},
                                 "events": {"limits": {
                                     "perf.renderingInfo.v3": {"enabled": True},
                                     "perf.sceneLoadingTime.v1": {"enabled": True}}}},
                     "analytics": {"enabled": True},
                     "performance": {"enabled": True},
                     "prefs": {"probe": 1}}).encode("utf-8")
CRASH_PATH = re.compile(r"^/api/v2/projects/[^/]*/reports$")


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        if self.path == "/config":
            lines = body.split("\n")
            common = json.loads(lines[0]).get("common", {}) if lines[0] else {}
            print("config lines=%d newline-end=%d keys=%s" % (len([l for l in lines if l]), int(body.endswith("\n")),
                                                              ",".join(common.keys())), flush=True)
            self.answer(200, CONFIG, [("ETag", "\"analytics-run\"")])
        elif self.path == "/events":
            for line in body.split("\n")[1:]:
                if line:
                    event = json.loads(line)
                    print("event %s" % event.get("type", "?"), flush=True)
                    print("message %s %s" % (event.get("type", "?"), json.dumps(event.get("msg", {}), separators=(",", ":"))), flush=True)
            self.answer(200, b"", [])
        elif CRASH_PATH.match(self.path):
            report = json.loads(body)
            native = report.get("native_crash")
            if native is not None:
                print("native signal=%s name=%s threads=%d" % (native.get("signal_name"), report.get("name"), len(native.get("threads", []))),
                      flush=True)
                print("native keys %s" % ",".join(report.keys()), flush=True)
                for line in report.get("log_messages", []):
                    print("native log %s" % line.get("message"), flush=True)
            else:
                exception = report.get("managed_exception", {})
                print("crash counter=%s type=%s message=%s" % (report.get("counter"), exception.get("type"), exception.get("message")),
                      flush=True)
            self.answer(200, b"", [])
        else:
            self.answer(404, b"", [])

    def answer(self, status, body, headers):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *arguments):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print("port %d" % server.server_address[1], flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
