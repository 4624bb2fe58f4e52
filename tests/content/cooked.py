"""Reads the cooked data folder the way the game does: packages through the packer, by password."""
import json
import os
import subprocess


class Cooked:
    def __init__(self, data_dir, pack_tool, password):
        self.data = data_dir
        self.pack = pack_tool
        self.env = dict(os.environ, YL_PACK_PASSWORD=password)
        self._names = {}

    def package(self, name):
        return os.path.join(self.data, "assetbundle", name)

    def names(self, pkg):
        if pkg not in self._names:
            r = subprocess.run([self.pack, "list", self.package(pkg)], env=self.env, capture_output=True)
            if r.returncode != 0:
                raise AssertionError(f"cannot list package {pkg}: {r.stderr.decode()}")
            self._names[pkg] = r.stdout.decode("utf-8").split("\n")[:-1]
        return self._names[pkg]

    def read(self, pkg, entry):
        r = subprocess.run([self.pack, "cat", self.package(pkg), entry], env=self.env, capture_output=True)
        if r.returncode != 0:
            raise AssertionError(f"cannot read {entry} from {pkg}: {r.stderr.decode()}")
        return r.stdout

    def json(self, pkg, asset):
        return json.loads(self.read(pkg, asset + ".json").decode("utf-8"))


def load_keys(src):
    with open(os.path.join(src, "content", "keys.json"), encoding="utf-8") as f:
        return json.load(f)
