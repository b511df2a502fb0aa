"""Reads and works the program's accessibility tree over AT-SPI.

    atspi_tool.py names                      every named object: role and name
    atspi_tool.py extents NAME               x y width height on the screen
    atspi_tool.py actions NAME               the object's action names
    atspi_tool.py do NAME ACTION             runs the action

Runs as its own process, so each desktop session's bus is the one used."""

import sys

import pyatspi

APPLICATION = "VXB2710"


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == APPLICATION:
            return app
    sys.exit("no accessible application named " + APPLICATION)


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def find(name):
    matches = [n for n in walk(application()) if n.name == name]
    if len(matches) != 1:
        sys.exit("%d objects named %r" % (len(matches), name))
    return matches[0]


def main(argv):
    command = argv[1]
    if command == "names":
        for node in walk(application()):
            if node.name:
                print(node.getRoleName() + "\t" + node.name)
    elif command == "extents":
        e = find(argv[2]).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(e.x, e.y, e.width, e.height)
    elif command == "actions":
        action = find(argv[2]).queryAction()
        print("\n".join(action.getName(i) for i in range(action.nActions)))
    elif command == "do":
        action = find(argv[2]).queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if argv[3] not in names:
            sys.exit("no action %r, only %r" % (argv[3], names))
        action.doAction(names.index(argv[3]))
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
