#!/usr/bin/env python3
"""Kill -9 during saves, again and again, and check what is left.

  killsave.py roundtrip|editor RUNS WORKDIR [--bin DIR] [--kind plain|link|private] [--seed N]

Each run starts from a fresh copy of the sample project with a 512 x 512 stage
(data/vekm/Big.vekm_680, about 20 MB) and kills the saving program with SIGKILL at a
random moment around its save:

  roundtrip  pellicor-roundtrip writes another big stage over Big.vekm_680;
  editor     pellicor-editor-script opens Big.vekm_680, renames a common palette block,
             paints a cell and presses Ctrl+S (the common palette, then the stage).

After the kill: each saved file is byte for byte the old or the new one (the new one
from a run left to finish), a backup in data/work/ is whole (the old stage) or absent,
and once the editor and the game have been started again (in turn, each first on every
other run) no temporary ("~pellicor-...") is left anywhere in the project. `--kind link`
makes the stage (and the common palette) a symbolic link into a subfolder, `--kind
private` a 0600 file of another owner (run as root); the link, mode and owner must stay.

One JSON line per run goes to WORKDIR/runs.jsonl; a summary is printed at the end.
big-stage (BigStage.cpp beside this script) is built against the Release libraries.
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
STAGE = "data/vekm/Big.vekm_680"
INPUT = "data/vekm/Input.vekm_680"
PALETTE = "data/CommonPalette.vekc"
BACKUP = "data/work/Big.vekm_680"
OTHER_OWNER = 65534

EDIT_SCRIPT = """answer-file data/vekm/Big.vekm_680
command 40074
click 103.1 1006 48 16 right
type 137 1002 Edited
click 137 12321 5 5 left
click 137 1 5 5 left
click 103.2 1006 48 16 left
click 104 1006 {x} {y} left
key 104 Ctrl+S
"""
SAVE_LINE = "run\t9\tkey 104 Ctrl+S"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def temporaries(project):
    found = []
    for folder, dirs, files in os.walk(project):
        for name in dirs + files:
            if name.startswith("~pellicor-"):
                found.append(os.path.relpath(os.path.join(folder, name), project))
    return sorted(found)


class Campaign:
    def __init__(self, args):
        self.args = args
        self.work = os.path.abspath(args.workdir)
        self.bin = os.path.abspath(args.bin)
        self.base = os.path.join(self.work, "base")
        self.project = os.path.join(self.work, "project")
        self.runtime = os.path.join(self.work, "runtime")
        self.rng = random.Random(args.seed)
        self.saved = [STAGE] if args.mode == "roundtrip" else [PALETTE, STAGE]

    # ------------------------------------------------------------ set-up

    def build_base(self):
        os.makedirs(self.work, exist_ok=True)
        tool = os.path.join(self.work, "big-stage")
        libs = os.path.join(os.path.dirname(self.bin), "lib")
        subprocess.run(["c++", "-std=c++20", "-O2", "-I" + os.path.join(REPO, "common"),
                        os.path.join(HERE, "BigStage.cpp"), "-o", tool,
                        os.path.join(libs, "libpellicor_data.a"), os.path.join(libs, "libpellicor_framework.a"), "-lxxhash"],
                       check=True)
        shutil.rmtree(self.base, ignore_errors=True)
        shutil.copytree(os.path.join(os.path.dirname(self.bin), "tests", "sample-game"), self.base, symlinks=True)
        point = subprocess.run([tool, "data\\vekm\\Stage1.vekm_680", "data\\vekm\\Big.vekm_680"], cwd=self.base,
                               check=True, capture_output=True, text=True).stdout.split()
        self.point = (int(point[0]), int(point[1]))
        if self.args.mode == "roundtrip":
            # Another big stage to write over it: its cells named otherwise.
            subprocess.run([tool, "data\\vekm\\Stage2.vekm_680", "data\\vekm\\Input.vekm_680"], cwd=self.base,
                           check=True, capture_output=True)
        if self.args.kind == "link":
            for path in self.saved:
                folder, name = os.path.split(os.path.join(self.base, path))
                os.makedirs(os.path.join(folder, "real"), exist_ok=True)
                os.rename(os.path.join(folder, name), os.path.join(folder, "real", name))
                os.symlink("real/" + name, os.path.join(folder, name))
        elif self.args.kind == "private":
            for path in self.saved:
                os.chmod(os.path.join(self.base, path), 0o600)
                os.chown(os.path.join(self.base, path), OTHER_OWNER, OTHER_OWNER)
        self.old = {path: read(os.path.join(self.base, path)) for path in self.saved}
        self.attrs = self.file_attrs(self.base)

    def file_attrs(self, project):
        attrs = {}
        for path in self.saved:
            full = os.path.join(project, path)
            st = os.stat(full)
            attrs[path] = {"link": os.path.islink(full), "mode": oct(st.st_mode & 0o7777), "uid": st.st_uid,
                           "gid": st.st_gid}
        return attrs

    def fresh_project(self):
        shutil.rmtree(self.project, ignore_errors=True)
        shutil.copytree(self.base, self.project, symlinks=True)
        for path, attrs in self.attrs.items():  # copytree keeps the mode, not the owner
            os.chown(os.path.join(self.project, path), attrs["uid"], attrs["gid"])
        shutil.rmtree(self.runtime, ignore_errors=True)
        os.makedirs(self.runtime, mode=0o700)

    def env(self):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "QT_QPA_PLATFORM": "offscreen",
               "SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy", "XDG_RUNTIME_DIR": self.runtime,
               "HOME": self.runtime}
        return env

    # ------------------------------------------------------------ the saving program

    def start_saver(self):
        if self.args.mode == "roundtrip":
            argv = [os.path.join(self.bin, "pellicor-roundtrip"), INPUT, STAGE]
        else:
            with open(os.path.join(self.project, "script.txt"), "w") as f:
                f.write(EDIT_SCRIPT.format(x=self.point[0], y=self.point[1]))
            argv = [os.path.join(self.bin, "pellicor-editor-script"), "script.txt", "log.txt"]
        return subprocess.Popen(argv, cwd=self.project, env=self.env(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def save_started(self, proc):
        """Waits for the moment the save begins; False when the program ended first."""
        if self.args.mode == "roundtrip":
            folder = os.path.dirname(os.path.realpath(os.path.join(self.project, STAGE)))
            while proc.poll() is None:
                if any(name.startswith("~pellicor-") for name in os.listdir(folder)):
                    return True
                time.sleep(0.0005)
            return False
        log = os.path.join(self.project, "log.txt")
        while proc.poll() is None:
            try:
                if SAVE_LINE in read(log).decode("utf-8", "replace"):
                    return True
            except FileNotFoundError:
                pass
            time.sleep(0.001)
        return False

    def reference(self):
        """A run left to finish: the new bytes, and how long the save takes."""
        times = []
        for _ in range(3):
            self.fresh_project()
            proc = self.start_saver()
            assert self.save_started(proc), "the save never started"
            began = time.monotonic()
            if self.args.mode == "editor":
                log = os.path.join(self.project, "log.txt")
                while proc.poll() is None and read(log).decode().split(SAVE_LINE)[-1].count("window\tclose\t132") == 0:
                    time.sleep(0.001)
            else:
                proc.wait()
            times.append(time.monotonic() - began)
            proc.wait(timeout=60)
            assert proc.returncode == 0, "the reference run failed: %d" % proc.returncode
            new = {path: read(os.path.join(self.project, path)) for path in self.saved}
            if hasattr(self, "new"):
                assert new == self.new, "the new bytes differ from run to run"
            self.new = new
            assert self.file_attrs(self.project) == self.attrs, "a finished save changed the link, mode or owner"
            assert not temporaries(self.project), "a finished save left a temporary"
            assert not os.path.exists(os.path.join(self.project, BACKUP)), "a finished save left its backup"
        for path in self.saved:
            assert self.new[path] != self.old[path], path + ": the save does not change it"
        self.window = sorted(times)[1]
        return times

    # ------------------------------------------------------------ the next start

    def start_editor(self):
        with open(os.path.join(self.project, "idle.txt"), "w") as f:
            f.write("wait 100\n")
        argv = [os.path.join(self.bin, "pellicor-editor-script"), "idle.txt", "idle-log.txt"]
        r = subprocess.run(argv, cwd=self.project, env=self.env(), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)
        return r.returncode

    def start_game(self):
        """The game started and ended by SIGTERM once its start-up has cleaned up."""
        proc = subprocess.Popen([os.path.join(self.bin, "pellicor-game")], cwd=self.project, env=self.env(),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline and proc.poll() is None:
            time.sleep(0.05)
        proc.send_signal(signal.SIGTERM)
        try:
            return proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            return "no end on SIGTERM"

    # ------------------------------------------------------------ one run

    def state(self):
        files = {}
        for path in self.saved:
            try:
                data = read(os.path.join(self.project, path))
            except OSError as error:
                files[path] = "unreadable: %s" % error
                continue
            files[path] = "old" if data == self.old[path] else "new" if data == self.new[path] else (
                "OTHER (%d bytes)" % len(data))
        backup = os.path.join(self.project, BACKUP)
        if not os.path.exists(backup):
            files["backup"] = "absent"
        else:
            files["backup"] = "whole" if read(backup) == self.old[STAGE] else "PARTIAL (%d of %d bytes)" % (
                os.path.getsize(backup), len(self.old[STAGE]))
        return files

    def run(self, number):
        self.fresh_project()
        proc = self.start_saver()
        record = {"run": number}
        if not self.save_started(proc):
            record["error"] = "ended before the save began: %s" % proc.returncode
            return record
        # Around the save: from its start to a little past its usual end.
        delay = self.rng.uniform(0, self.window * 1.25)
        time.sleep(delay)
        finished = proc.poll() is not None
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        record.update(delay_ms=round(delay * 1000, 1), ended_first=finished, after_kill=self.state(),
                      temporaries=temporaries(self.project))
        record["attrs_kept"] = self.file_attrs(self.project) == self.attrs
        files = record["after_kill"]
        states = {files[path] for path in self.saved}
        # A temporary elsewhere is another file's save (the editor's settings as it ends).
        folders = {os.path.dirname(os.path.realpath(os.path.join(self.project, path))) for path in self.saved}
        folders.add(os.path.join(os.path.realpath(self.project), os.path.dirname(BACKUP)))
        ours = [t for t in record["temporaries"]
                if os.path.dirname(os.path.realpath(os.path.join(self.project, t))) in folders]
        if ours or files["backup"] != "absent" or len(states) > 1:
            record["when"] = "mid-save"
        else:
            record["when"] = "before" if states == {"old"} else "after" if states == {"new"} else "?"
        # The next start: each program first on every other run, then the other.
        order = ["game", "editor"] if number % 2 else ["editor", "game"]
        record["restart"] = []
        for program in order:
            code = self.start_game() if program == "game" else self.start_editor()
            record["restart"].append({"program": program, "code": code, "temporaries": temporaries(self.project),
                                      "files": self.state()})
        return record


def verdict(record):
    """What is wrong with a run; empty when nothing."""
    faults = []
    if "error" in record:
        return [record["error"]]
    for stage in [record["after_kill"]] + [r["files"] for r in record["restart"]]:
        for key, value in stage.items():
            if value not in ("old", "new", "absent", "whole"):
                faults.append("%s: %s" % (key, value))
    if not record["attrs_kept"]:
        faults.append("link, mode or owner changed")
    for restart in record["restart"]:
        if restart["temporaries"]:
            faults.append("after the %s started: %s" % (restart["program"], " ".join(restart["temporaries"])))
        if restart["code"] not in (0, -signal.SIGTERM):
            faults.append("the %s ended with %s" % (restart["program"], restart["code"]))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["roundtrip", "editor"])
    parser.add_argument("runs", type=int)
    parser.add_argument("workdir")
    parser.add_argument("--bin", default=os.path.join(REPO, "build-rel", "bin"))
    parser.add_argument("--kind", choices=["plain", "link", "private"], default="plain")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    campaign = Campaign(args)
    campaign.build_base()
    times = campaign.reference()
    print("save window %.0f ms (reference runs: %s)" % (campaign.window * 1000,
                                                          ", ".join("%.0f" % (t * 1000) for t in times)))
    counts, outcomes, faulty = {}, {}, 0
    with open(os.path.join(campaign.work, "runs.jsonl"), "w") as out:
        for number in range(1, args.runs + 1):
            record = campaign.run(number)
            record["faults"] = verdict(record)
            out.write(json.dumps(record, ensure_ascii=False) + "\n")
            out.flush()
            when = record.get("when", "error")
            counts[when] = counts.get(when, 0) + 1
            if "after_kill" in record:
                key = " ".join("%s=%s" % (k.split("/")[-1], v) for k, v in record["after_kill"].items())
                key += " tmp=%d" % len(record["temporaries"])
                outcomes[key] = outcomes.get(key, 0) + 1
            if record["faults"]:
                faulty += 1
                print("run %d: %s" % (number, "; ".join(record["faults"])), flush=True)
    print("runs %d: %s" % (args.runs, ", ".join("%s %d" % kv for kv in sorted(counts.items()))))
    for key, count in sorted(outcomes.items(), key=lambda kv: -kv[1]):
        print("  %4d  %s" % (count, key))
    print("runs with a fault: %d" % faulty)
    return 1 if faulty else 0


if __name__ == "__main__":
    sys.exit(main())
