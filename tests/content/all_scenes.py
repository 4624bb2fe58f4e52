#!/usr/bin/env python3
"""Loads one shipped scene or template headless from the cooked data and fails on any error line.

  all_scenes.py GAME DATA_DIR scene NAME      the game started with --scene NAME
  all_scenes.py GAME DATA_DIR template NAME   a scene holding only an instance of templates/NAME

A scene starts as a developer starts it (--scene NAME); the scenes that need the boot's managers
bring their own stand-ins. A template is instantiated in a scene of its own, built in a scratch data
folder that links everything else to the cooked one.
"""
import json
import os
import subprocess
import sys
import tempfile

FRAMES = 120
SKIP = 77  # ctest's SKIP_RETURN_CODE


def run(game, data, scene):
    with tempfile.TemporaryDirectory() as save:
        p = subprocess.run([game, "--headless", "--data-dir", data, "--save-dir", save, "--scene", scene,
                            "--frames", str(FRAMES)], capture_output=True, text=True, timeout=300,
                           env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"))
    return p.returncode, (p.stdout + p.stderr).splitlines()


def template_data(data, name, tmp):
    """A data folder like `data` whose scenes/ holds one scene instantiating templates/NAME."""
    for entry in os.listdir(data):
        if entry != "scenes":
            os.symlink(os.path.join(data, entry), os.path.join(tmp, entry))
    os.mkdir(os.path.join(tmp, "scenes"))
    scene = {"objects": [{"template": name}]}
    with open(os.path.join(tmp, "scenes", "template_check.json"), "w", encoding="utf-8") as f:
        json.dump(scene, f)
    return "template_check"


def main():
    game, data, kind, name = sys.argv[1:5]
    data = os.path.abspath(data)
    if kind == "scene":
        code, lines = run(game, data, name)
    elif "object" not in json.load(open(os.path.join(data, "templates", name + ".json"), encoding="utf-8")):
        print(f"template {name}: not a template (no \"object\"); another kind of file kept beside them")
        return SKIP
    else:
        with tempfile.TemporaryDirectory() as tmp:
            code, lines = run(game, tmp, template_data(data, name, tmp))
    errors = [l for l in lines if l.startswith("[error]")]
    for l in errors:
        print(f"{kind} {name}: error line: {l}")
    if code != 0:
        print(f"{kind} {name}: the game exited with {code}")
        print("\n".join(lines[-20:]))
    if errors or code != 0:
        return 1
    print(f"{kind} {name}: {FRAMES} frames, no error lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
