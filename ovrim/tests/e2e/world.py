"""The first start walked once for the run: its working folder and home are the world that the
other scenarios copy, so that each starts at the signed-on frame (flows.signed_on)."""

import e2e
import flows


if __name__ == "__main__":
    e2e.run("world", flows.make_world)
