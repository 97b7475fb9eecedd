"""The quelmar that the archive check's tests give the planner (QUELMAR): quelmar itself once it
describes files and runs batch lists, else the stand-in fake_quelmar.py in front of it."""
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
FAKE = os.path.join(HERE, "fake_quelmar.py")
SP3 = os.path.join(HERE, "..", "..", "fixtures", "sp3", "ja2_tai_20min.sp3")


def has_describe_and_batch(quelmar):
    describe = subprocess.run([quelmar, "--describe", SP3], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    batch = subprocess.run([quelmar, "--batch", "-"], input=b"", stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return describe.returncode == 0 and describe.stdout.startswith(b'{"path"') and batch.returncode == 0


def planner_env(quelmar, env=None):
    """`env` (default os.environ) with QUELMAR set for the planner."""
    env = dict(os.environ if env is None else env)
    if has_describe_and_batch(quelmar):
        env["QUELMAR"] = quelmar
    else:
        env["QUELMAR"] = FAKE
        env["QUELMAR_REAL"] = quelmar
    return env


if __name__ == "__main__":  # prints the QUELMAR to use, for shell tests
    import sys
    env = planner_env(os.path.abspath(sys.argv[1]))
    print(env["QUELMAR"])
    if "QUELMAR_REAL" in env:
        print(env["QUELMAR_REAL"])
