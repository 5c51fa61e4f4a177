"""First start on an empty working folder, through tools/run.sh: the sign-on dialog, the new
password, the wizard of the first administration, and the frame ready for work."""

import e2e
import flows


def walk(d):
    flows.first_start(d, through_run_sh=e2e.BUILD == e2e.REPO / "build")
    frame = flows.wait_ready(d)
    d.shot("frame")
    shown = [a.name for a in d.find_all("label", root=frame, skip=("menu bar",))]
    d.check(any(flows.ADMINISTRATION_NAME in t for t in shown),
            f"the frame does not name the new administration; it shows {shown}")
    d.check(any(t.startswith("Gebruiker:") and t != "Gebruiker:" for t in shown),
            f"the status bar does not name the signed-on user; it shows {shown}")


if __name__ == "__main__":
    e2e.run("first_start", walk)
