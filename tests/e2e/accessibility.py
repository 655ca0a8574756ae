"""Reads Zelmo's window as a screen reader does, through AT-SPI.

    accessibility.py tree                  checks the frame, the fields and the warning's relation
    accessibility.py description NAME TEXT exits 0 when the object named NAME has that description
    accessibility.py listen                prints each description change as NAME|DESCRIPTION,
                                           and each alert that shows or hides as
                                           "alert shown|NAME" or "alert hidden|NAME", after a
                                           first line "listening"
    accessibility.py names TITLE ROLE      prints the names of the objects of ROLE ("push button",
                                           "label") in zelmo's window or dialog titled TITLE, one
                                           a line, in the tree's order

Run it under /usr/bin/python3, where Debian's pyatspi is, on the session bus zelmo uses.
"""

import os
import sys

import pyatspi
from gi.repository import GLib


def zelmo():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == "Zelmo":
            return application
    return None


def find(root, name):
    return pyatspi.findDescendant(root, lambda accessible: accessible.name == name)


def targets(accessible, relation_type):
    found = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == relation_type:
            found += [relation.getTarget(i) for i in range(relation.getNTargets())]
    return found


def check_tree():
    application = zelmo()
    if application is None:
        return ["zelmo is not on the accessibility bus"]
    failures = []
    frames = [child for child in application if child.name == "Zelmof1"]
    if not frames:
        return ["zelmo has no window named Zelmof1"]
    frame = frames[0]
    if frame.getRole() != pyatspi.ROLE_FRAME:
        failures.append(f"the window is a {frame.getRoleName()}, not a frame")

    code_part = find(frame, "Code part 1")
    if code_part is None:
        failures.append("no field named Code part 1")
    elif code_part.description != "First part of the record's code, 2 characters":
        failures.append(f"Code part 1 starts described as {code_part.description!r}")

    grade = find(frame, "Grade")
    labels = targets(grade, pyatspi.RELATION_LABELLED_BY) if grade else []
    if grade is None:
        failures.append("no field named Grade")
    elif len(labels) != 1 or labels[0].getRole() != pyatspi.ROLE_ALERT:
        failures.append(f"Grade is labelled by {[label.getRoleName() for label in labels]}")
    elif labels[0].name != "":
        failures.append(f"the warning, empty, is named {labels[0].name!r}")
    else:
        warned = targets(labels[0], pyatspi.RELATION_LABEL_FOR)
        if [field.name for field in warned] != ["Grade"]:
            failures.append(f"the warning labels {[field.name for field in warned]}, not Grade")
        geometry = labels[0].queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        # The warning sits just under the grade field, at 48, 328 of the window's client area.
        if (geometry.x, geometry.y) != (48, 328):
            failures.append(f"the warning labelling Grade is at {geometry.x}, {geometry.y}")
    return failures


def has_description(name, description):
    application = zelmo()
    accessible = find(application, name) if application else None
    return accessible is not None and accessible.description == description


def window(title):
    application = zelmo()
    for child in application or []:
        if child is not None and child.name == title:
            return child
    return None


def names(root, role):
    # pyatspi's own search stops at the first child that has gone, as the file dialog's do.
    found = []
    for child in root:
        if child is not None:
            if child.getRole() == role:
                found.append(child.name)
            found += names(child, role)
    return found


def print_names(title, role_name):
    # The role itself, not the name AT-SPI gives it: 2.56 calls a push button "button".
    role = getattr(pyatspi, "ROLE_" + role_name.upper().replace(" ", "_"), None)
    if role is None:
        print(f"AT-SPI has no role {role_name!r}", file=sys.stderr)
        return 2
    shown = window(title)
    if shown is None:
        print(f"zelmo shows no window titled {title!r}", file=sys.stderr)
        return 1
    for name in names(shown, role):
        print(name)
    return 0


def listen():
    def changed(event):
        print(f"{event.source.name}|{event.source.description}", flush=True)

    def shown(event):
        if event.source.getRole() == pyatspi.ROLE_ALERT:
            print(f"alert {'shown' if event.detail1 else 'hidden'}|{event.source.name}", flush=True)

    # The test that started it may end without stopping it, as a failed test does.
    test = os.getppid()

    def test_gone():
        if os.getppid() != test:
            pyatspi.Registry.stop()
            return False
        return True

    pyatspi.Registry.registerEventListener(changed, "object:property-change:accessible-description")
    pyatspi.Registry.registerEventListener(shown, "object:state-changed:showing")
    GLib.timeout_add(200, test_gone)
    print("listening", flush=True)
    pyatspi.Registry.start()


def main(arguments):
    if arguments[:1] == ["tree"]:
        failures = check_tree()
        for failure in failures:
            print(failure, file=sys.stderr)
        return 1 if failures else 0
    if arguments[:1] == ["description"] and len(arguments) == 3:
        return 0 if has_description(arguments[1], arguments[2]) else 1
    if arguments[:1] == ["names"] and len(arguments) == 3:
        return print_names(arguments[1], arguments[2])
    if arguments == ["listen"]:
        listen()
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
