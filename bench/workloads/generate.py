#!/usr/bin/env python3
"""Deterministic inputs for the measuring scripts of bench/ (fixed seeds: the same N gives the
same lines).

    generate.py tabular|eventlog|xml [N] [--unmatched-pct P]
        N message bodies of that type, one a line (default 1000), for
        bench/workloads/<type>/rules.json. With --unmatched-pct P, about P% of the lines do not
        normalize: half of them are no body of the type at all, half are well-formed records
        without the time the formula needs.
    generate.py messages MIME [--tag TAG]
        reads bare lines on standard input and writes each as a JSON message with "uuid",
        "recv_time", "mime" (and "tag") and the line as "body".

tabular: firewall log rows, one CSV row arrived as a JSON object keyed by the column names.
eventlog: Windows Security events (logon 4624, failed logon 4625, logoff 4634, special
privileges 4672, log cleared 1102 with user data) as JSON: System members, named event data.
xml: Sysmon-style Windows event records as XML (process creation, network connection, process
access), about 1.5 KB each.
"""
import json
import random
import sys

MONTH_DAYS = 28
# The receive time of the JSON messages. A date without a year (the syslog layout) takes the year
# of the receive time, and the year before the current one when that puts it two days or more
# ahead of the clock: a receive year in the past keeps every event independent of the clock.
RECEIVE_TIME = "2025-12-10T10:00:00Z"
# The month of the dated records. Dates in the past keep the work the same whatever the clock
# reads (the date-time readers look at how far ahead of the clock a date lies).
EVENT_MONTH = "2025-11"
USERS = ["alice", "bob", "carol", "dave", "svc_backup", "svc_sql", "administrator", "eve", "mallory", "trent"]
HOSTS = ["ws-0141", "ws-0217", "dc01", "dc02", "fs01", "app-07", "jump01", "laptop-ju4m"]
DOMAIN = "CORP"
FQDN = "corp.example.org"
IMAGES = [
    "C:\\Windows\\System32\\cmd.exe", "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe",
    "C:\\Program Files\\Mozilla Firefox\\firefox.exe", "C:\\Windows\\System32\\svchost.exe",
    "C:\\Windows\\explorer.exe", "C:\\Program Files\\Git\\usr\\bin\\ssh.exe",
    "C:\\Windows\\System32\\rundll32.exe", "C:\\Users\\Public\\tools\\agent.exe",
]


def ip(rng):
    return "%d.%d.%d.%d" % (rng.randint(1, 223), rng.randrange(256), rng.randrange(256), rng.randint(1, 254))


def guid(rng):
    h = "%032x" % rng.getrandbits(128)
    return "{%s-%s-%s-%s-%s}" % (h[:8], h[8:12], h[12:16], h[16:20], h[20:])


def stamp(rng, separator="T", fraction=7, zone="Z"):
    text = EVENT_MONTH + "-%02d%s%02d:%02d:%02d" % (rng.randint(1, MONTH_DAYS), separator, rng.randrange(24),
                                            rng.randrange(60), rng.randrange(60))
    if fraction:
        text += "." + "".join(str(rng.randrange(10)) for _ in range(fraction))
    return text + zone


def compact(value):
    return json.dumps(value, separators=(",", ":"))


# Firewall rows: the columns of a host firewall log, every value text as a CSV reader gives it.
def tabular(rng, n, unmatched):
    for i in range(n):
        protocol = rng.choice(["TCP", "TCP", "TCP", "UDP", "UDP", "ICMP"])
        tcp = protocol == "TCP"
        row = {
            "date": EVENT_MONTH + "-%02d" % rng.randint(1, MONTH_DAYS),
            "time": "%02d:%02d:%02d" % (rng.randrange(24), rng.randrange(60), rng.randrange(60)),
            "action": rng.choice(["ALLOW", "ALLOW", "ALLOW", "DROP"]),
            "protocol": protocol,
            "src-ip": "10.%d.%d.%d" % (rng.randrange(256), rng.randrange(256), rng.randint(1, 254)),
            "dst-ip": ip(rng),
            "src-port": str(rng.randint(1024, 65535)) if protocol != "ICMP" else "-",
            "dst-port": rng.choice(["53", "80", "443", "443", "445", "3389", "8080"]) if protocol != "ICMP" else "-",
            "size": str(rng.randint(40, 1500)),
            "tcpflags": rng.choice(["A", "S", "AP", "AF"]) if tcp else "-",
            "tcpsyn": str(rng.getrandbits(32)) if tcp else "-",
            "tcpack": str(rng.getrandbits(32)) if tcp else "-",
            "tcpwin": str(rng.choice([8192, 64240, 65535])) if tcp else "-",
            "icmptype": "8" if protocol == "ICMP" else "-",
            "icmpcode": "0" if protocol == "ICMP" else "-",
            "info": "-",
            "path": rng.choice(["SEND", "RECEIVE"]),
        }
        if unmatched and rng.random() < unmatched:
            if i % 2:
                yield " ".join(row.values())  # the CSV text itself: no JSON object
                continue
            row["date"] = "-"  # no date, so no "time"
        yield compact(row)


def data_items(pairs):
    return [{"Name": name, "text": text} for name, text in pairs]


def security_event(rng, record):
    host = rng.choice(HOSTS)
    event_id = rng.choices([4624, 4625, 4634, 4672, 1102], [45, 25, 15, 13, 2])[0]
    user = rng.choice(USERS)
    subject = [("SubjectUserSid", "S-1-5-18"), ("SubjectUserName", host.upper() + "$"),
               ("SubjectDomainName", DOMAIN), ("SubjectLogonId", "0x3e7")]
    target_sid = "S-1-5-21-3623811015-3361044348-30300820-%d" % rng.randint(1000, 1200)
    logon_id = "0x%x" % rng.getrandbits(28)
    logon_type = str(rng.choice([2, 3, 3, 3, 7, 10]))
    system = {
        "Provider": {"Name": "Microsoft-Windows-Security-Auditing", "Guid": "{54849625-5478-4994-a5ba-3e3b0328c30d}"},
        "EventID": event_id, "Version": 2 if event_id == 4624 else 0, "Level": 0,
        "Task": {4624: 12544, 4625: 12544, 4634: 12545, 4672: 12548, 1102: 104}[event_id], "Opcode": 0,
        "Keywords": "0x8010000000000000" if event_id == 4625 else "0x8020000000000000",
        "TimeCreated": {"SystemTime": stamp(rng)}, "EventRecordID": record,
        "Correlation": {"ActivityID": guid(rng)}, "Execution": {"ProcessID": 640, "ThreadID": rng.randint(700, 9000)},
        "Channel": "Security", "Computer": "%s.%s" % (host, FQDN), "Security": {},
    }
    event = {"System": system}
    source = [("WorkstationName", rng.choice(HOSTS).upper()), ("IpAddress", ip(rng)), ("IpPort", str(rng.randint(1024, 65535)))]
    if event_id == 4624:
        event["EventData"] = {"Data": data_items(subject + [
            ("TargetUserSid", target_sid), ("TargetUserName", user), ("TargetDomainName", DOMAIN),
            ("TargetLogonId", logon_id), ("LogonType", logon_type), ("LogonProcessName", "NtLmSsp"),
            ("AuthenticationPackageName", "NTLM"), ("LogonGuid", "{00000000-0000-0000-0000-000000000000}"),
            ("TransmittedServices", "-"), ("LmPackageName", "NTLM V2"), ("KeyLength", "128"),
            ("ProcessId", "0x0"), ("ProcessName", "-")] + source + [
            ("ImpersonationLevel", "%%1833"), ("RestrictedAdminMode", "-"), ("TargetOutboundUserName", "-"),
            ("TargetOutboundDomainName", "-"), ("VirtualAccount", "%%1843"), ("TargetLinkedLogonId", "0x0"),
            ("ElevatedToken", "%%1842")])}
    elif event_id == 4625:
        event["EventData"] = {"Data": data_items(subject + [
            ("TargetUserSid", "S-1-0-0"), ("TargetUserName", user), ("TargetDomainName", DOMAIN),
            ("Status", "0xc000006d"), ("FailureReason", "%%2313"), ("SubStatus", "0xc000006a"),
            ("LogonType", logon_type), ("LogonProcessName", "NtLmSsp"), ("AuthenticationPackageName", "NTLM"),
            ("TransmittedServices", "-"), ("LmPackageName", "-"), ("KeyLength", "0"), ("ProcessId", "0x0"),
            ("ProcessName", "-")] + source)}
    elif event_id == 4634:
        event["EventData"] = {"Data": data_items([
            ("TargetUserSid", target_sid), ("TargetUserName", user), ("TargetDomainName", DOMAIN),
            ("TargetLogonId", logon_id), ("LogonType", logon_type)])}
    elif event_id == 4672:
        event["EventData"] = {"Data": data_items([
            ("SubjectUserSid", target_sid), ("SubjectUserName", user), ("SubjectDomainName", DOMAIN),
            ("SubjectLogonId", logon_id),
            ("PrivilegeList", "SeSecurityPrivilege\n\t\t\tSeBackupPrivilege\n\t\t\tSeRestorePrivilege\n\t\t\tSeDebugPrivilege")])}
    else:
        event["UserData"] = {"LogFileCleared": {
            "xmlns": "http://manifests.microsoft.com/win/2004/08/windows/eventlog",
            "SubjectUserSid": target_sid, "SubjectUserName": user, "SubjectDomainName": DOMAIN,
            "SubjectLogonId": logon_id}}
    return {"Event": event}


def eventlog(rng, n, unmatched):
    for i in range(n):
        body = security_event(rng, 1000000 + i)
        if unmatched and rng.random() < unmatched:
            if i % 2:
                yield "Security log record %d could not be rendered" % i  # not a JSON object
                continue
            del body["Event"]["System"]["TimeCreated"]  # no time
        yield compact(body)


def xml_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def sysmon_event(rng, record, with_time=True):
    host = rng.choice(HOSTS).upper()
    kind = rng.choices([1, 3, 10], [50, 35, 15])[0]
    when = stamp(rng, " ", 3, "")
    image = rng.choice(IMAGES)
    process_guid = guid(rng)
    pid = str(rng.randint(300, 30000))
    user = "%s\\%s" % (DOMAIN, rng.choice(USERS))
    if kind == 1:
        parent = rng.choice(IMAGES)
        data = [("RuleName", "-"), ("UtcTime", when), ("ProcessGuid", process_guid), ("ProcessId", pid),
                ("Image", image), ("FileVersion", "10.0.19041.%d (WinBuild.160101.0800)" % rng.randint(1, 2000)),
                ("Description", "Windows Command Processor"), ("Product", "Microsoft\u00ae Windows\u00ae Operating System"),
                ("Company", "Microsoft Corporation"), ("OriginalFileName", image.rsplit("\\", 1)[1]),
                ("CommandLine", '"%s" /c "echo %d > C:\\Temp\\out.txt && exit"' % (image, rng.randrange(1000))),
                ("CurrentDirectory", "C:\\Users\\%s\\" % rng.choice(USERS)), ("User", user),
                ("LogonGuid", guid(rng)), ("LogonId", "0x%x" % rng.getrandbits(24)), ("TerminalSessionId", "1"),
                ("IntegrityLevel", rng.choice(["Medium", "High", "System"])),
                ("Hashes", "SHA256=%064X" % rng.getrandbits(256)), ("ParentProcessGuid", guid(rng)),
                ("ParentProcessId", str(rng.randint(300, 30000))), ("ParentImage", parent),
                ("ParentCommandLine", parent), ("ParentUser", user)]
        task = 1
    elif kind == 3:
        data = [("RuleName", "-"), ("UtcTime", when), ("ProcessGuid", process_guid), ("ProcessId", pid),
                ("Image", image), ("User", user), ("Protocol", rng.choice(["tcp", "udp"])),
                ("Initiated", "true"), ("SourceIsIpv6", "false"),
                ("SourceIp", "10.%d.%d.%d" % (rng.randrange(256), rng.randrange(256), rng.randint(1, 254))),
                ("SourceHostname", "%s.%s" % (host.lower(), FQDN)), ("SourcePort", str(rng.randint(1024, 65535))),
                ("SourcePortName", "-"), ("DestinationIsIpv6", "false"), ("DestinationIp", ip(rng)),
                ("DestinationHostname", "-"), ("DestinationPort", rng.choice(["443", "80", "22", "445"])),
                ("DestinationPortName", rng.choice(["https", "http", "ssh", "microsoft-ds"]))]
        task = 3
    else:
        frames = "|".join("C:\\Windows\\SYSTEM32\\%s+%x" % (rng.choice(["ntdll.dll", "KERNELBASE.dll", "OPENGL32.dll"]),
                                                           rng.getrandbits(20)) for _ in range(6))
        data = [("RuleName", "-"), ("UtcTime", when), ("SourceProcessGUID", process_guid), ("SourceProcessId", pid),
                ("SourceThreadId", str(rng.randint(300, 30000))), ("SourceImage", image),
                ("TargetProcessGUID", guid(rng)), ("TargetProcessId", str(rng.randint(300, 30000))),
                ("TargetImage", rng.choice(IMAGES)), ("GrantedAccess", "0x00001410"), ("CallTrace", frames),
                ("SourceUser", user), ("TargetUser", "NT AUTHORITY\\SYSTEM")]
        task = 10
    created = '<TimeCreated SystemTime="%s"></TimeCreated> ' % stamp(rng, " ", 6, "") if with_time else ""
    system = ('<System><Provider Name="Microsoft-Windows-Sysmon" Guid="{5770385f-c22a-43e0-bf4c-06f5698ffbd9}"></Provider> '
              '<EventID>%d</EventID> <Version>5</Version> <Level>4</Level> <Task>%d</Task> <Opcode>0</Opcode> '
              '<Keywords>0x8000000000000000</Keywords> %s<EventRecordID>%d</EventRecordID> '
              '<Correlation></Correlation> <Execution ProcessID="%d" ThreadID="%d"></Execution> '
              '<Channel>Microsoft-Windows-Sysmon/Operational</Channel> <Computer>%s</Computer> '
              '<Security UserID="S-1-5-18"></Security> </System>'
              % (kind, task, created, record, rng.randint(2000, 4000), rng.randint(2000, 9000), host))
    items = " ".join('<Data Name="%s">%s</Data>' % (name, xml_text(text)) for name, text in data)
    return ('<Event xmlns="http://schemas.microsoft.com/win/2004/08/events/event">%s <EventData>%s </EventData> </Event>'
            % (system, items))


def xml(rng, n, unmatched):
    for i in range(n):
        if unmatched and rng.random() < unmatched:
            if i % 2:
                yield "event %d: record not available" % i  # no XML at all: nothing is imported
            else:
                yield sysmon_event(rng, 5000000 + i, with_time=False)
            continue
        yield sysmon_event(rng, 5000000 + i)


def messages(mime, tag):
    for number, line in enumerate(sys.stdin, 1):
        message = {"uuid": "msg-%d" % number, "recv_time": RECEIVE_TIME, "mime": mime}
        if tag is not None:
            message["tag"] = tag
        message["body"] = line.rstrip("\n")
        sys.stdout.write(compact(message) + "\n")


def main():
    sys.stdin.reconfigure(encoding="utf-8", newline="\n")
    sys.stdout.reconfigure(encoding="utf-8", newline="\n")
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    kind = args.pop(0)
    if kind == "messages":
        if not args:
            sys.exit("generate.py messages MIME [--tag TAG]")
        mime = args.pop(0)
        tag = args[1] if args[:1] == ["--tag"] and len(args) > 1 else None
        messages(mime, tag)
        return
    makers = {"tabular": (tabular, 1001), "eventlog": (eventlog, 1002), "xml": (xml, 1003)}
    if kind not in makers:
        sys.exit("unknown workload: %s" % kind)
    n = int(args.pop(0)) if args and not args[0].startswith("-") else 1000
    unmatched = float(args[1]) / 100.0 if args[:1] == ["--unmatched-pct"] and len(args) > 1 else 0.0
    maker, seed = makers[kind]
    out = sys.stdout
    batch = []
    for line in maker(random.Random(seed), n, unmatched):
        batch.append(line + "\n")
        if len(batch) >= 10000:
            out.write("".join(batch))
            batch.clear()
    out.write("".join(batch))


if __name__ == "__main__":
    main()
