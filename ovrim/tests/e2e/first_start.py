"""First start on an empty working folder, through tools/run.sh: the sign-on dialog, the new
password, the wizard of the first administration, and the frame ready for work."""

import e2e
import flows


def walk(d):
    flows.first_start(d, through_run_sh=True)
    w = wait_frame_ready(d)
    d.shot("frame")


def wait_frame_ready(d):
    pass


if __name__ == "__main__":
    e2e.run("first_start", walk)
