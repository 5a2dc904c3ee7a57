#!/usr/bin/env python3
"""Builds the object templates (assets/objects/<Type>.json) from primitive shapes and composes them
into the shipped stages (assets/stages/stageNN.json), the stage list and the object-type table.

The engine copies whole templates but has no nested template instances, so a stage is written out
with a copy of each object's tree; this script is the one place where the kinds are designed.
Every stage object's stored `rigid`, `colls` and `elements` are filled here as the authoring
tool's autoinit fills them (its own body; the colliders on its direct children; for a split group,
every stage object below it in hierarchy order), so `blastwater-author autoinit` changes nothing.

Conventions: an object's origin is the centre of its body, except people, whose origin is at their
feet (they wander only while their local height is at most 0.1). Most ground's top is at y = 1.

The stages come in three worlds of ten. Each stage brings its own ground; ground named "Base"
explodes when tapped, and only the first world's stages rely on it. Within a world the stages are
listed in the order of their random-play win rate as the bot measures it (make difficulty writes
docs/difficulty.md); after changing a stage, regenerate, run make difficulty, and reorder if the
table says a rule broke.

Run from anywhere: python3 scripts/make_stages.py [ASSETS_FOLDER]. Uses only the standard library."""
import copy
import json
import os
import sys

# The assets folder to write; a different one may be given as the first argument (for trials).
ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
TAP_LAYER = 10
GROUND = 1.0

BOX, SPHERE, CAPSULE, CYLINDER, CONE = 1, 2, 3, 4, 5

STAGE_OBJECT_KINDS = ("StageObject", "StageObject_TNT", "StageObject_People", "StageObject_Treasure",
                      "StageObjectSplitGroup")
COLLIDERS = ("BoxShape", "SphereShape", "CapsuleShape")


def rgb(hex_colour):
    h = hex_colour.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)] + [1]


def part(name, prim, pos, scale, colour, rot=None, override=None):
    """A visible piece: a primitive mesh in a colour. With `override`, the mesh view stays white and a
    VertexColorOverride gives the piece its colour (a per-object colour on a shared mesh)."""
    comps = [{"type": "MeshView", "primitive": prim, "colour": [1, 1, 1, 1] if override else rgb(colour)}]
    if override:
        comps.append({"type": "VertexColorOverride", "vertexColor": rgb(override)})
    node = {"name": name, "layer": TAP_LAYER, "position": list(pos), "scale": list(scale), "components": comps}
    if rot:
        node["rotation"] = list(rot)
    return node


def mesh_part(name, mesh, pos, scale, colour, rot=None):
    """A visible piece drawn with one of the meshes this script writes (see MESHES)."""
    node = {"name": name, "layer": TAP_LAYER, "position": list(pos), "scale": list(scale),
            "components": [{"type": "MeshView", "mesh": f"meshes/{mesh}.mesh", "colour": rgb(colour)}]}
    if rot:
        node["rotation"] = list(rot)
    return node


def flat_mesh(faces):
    """A mesh with a flat normal per face: `faces` are lists of corners, counter-clockwise seen from
    outside; each becomes a fan of triangles with vertices of its own."""
    positions, normals, indices = [], [], []
    for face in faces:
        a, b, c = face[0], face[1], face[2]
        u = [b[i] - a[i] for i in range(3)]
        v = [c[i] - a[i] for i in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        length = sum(x * x for x in n) ** 0.5
        n = [round(x / length, 5) for x in n]
        first = len(positions)
        for corner in face:
            positions.append([round(x, 5) for x in corner])
            normals.append(n)
        for k in range(1, len(face) - 1):
            indices += [first, first + k, first + k + 1]
    return {"positions": positions, "normals": normals, "indices": indices}


def prism(profile):
    """A prism along z (-0.5..0.5) of the polygon `profile` in x, y (counter-clockwise seen from +z)."""
    front = [(x, y, 0.5) for x, y in profile]
    back = [(x, y, -0.5) for x, y in reversed(profile)]
    faces = [front, back]
    for i in range(len(profile)):
        (x0, y0), (x1, y1) = profile[i], profile[(i + 1) % len(profile)]
        faces.append([(x0, y0, 0.5), (x0, y0, -0.5), (x1, y1, -0.5), (x1, y1, 0.5)])
    return flat_mesh(faces)


def gem(sides=8):
    """A cut stone in a unit box: a flat table on top, the crown sloping out to the girdle, the pavilion
    down to a point."""
    import math
    ring = lambda r, y: [(r * math.cos(2 * math.pi * k / sides), y, r * math.sin(2 * math.pi * k / sides))
                         for k in range(sides)]
    table, girdle = ring(0.28, 0.5), ring(0.5, 0.12)
    faces = [list(reversed(table))]
    for k in range(sides):
        j = (k + 1) % sides
        faces.append([table[k], table[j], girdle[j], girdle[k]][::-1])
        faces.append([girdle[k], girdle[j], (0.0, -0.5, 0.0)][::-1])
    return flat_mesh(faces)


# The meshes the kinds below are drawn with, in unit boxes: the gable roof, the cheese's wedge, a
# half roof (one slope) and a cut gem.
MESHES = {
    "roof": lambda: prism([(-0.5, -0.5), (0.5, -0.5), (0.0, 0.5)]),
    "wedge": lambda: prism([(-0.5, -0.5), (0.5, -0.5), (0.5, 0.5)]),
    "gem": gem,
}


def hit_box(size, centre=(0, 0, 0)):
    return {"name": "Hit", "layer": TAP_LAYER, "position": list(centre),
            "components": [{"type": "BoxShape", "size": list(size)}]}


def hit_sphere(radius, centre=(0, 0, 0)):
    return {"name": "Hit", "layer": TAP_LAYER, "position": list(centre),
            "components": [{"type": "SphereShape", "radius": radius}]}


def hit_capsule(radius, height, centre=(0, 0, 0)):
    return {"name": "Hit", "layer": TAP_LAYER, "position": list(centre),
            "components": [{"type": "CapsuleShape", "radius": radius, "height": height}]}


class Kind:
    """An object type: its template tree, its height and where its origin sits."""

    def __init__(self, type_name, tree, height, feet=False, icon=True):
        self.type_name = type_name
        self.tree = tree
        self.height = height
        self.feet = feet
        self.icon = icon


KINDS = {}


def kind(type_name, pieces, hit, mass=1.0, height=1.0, component="StageObject", feet=False, purpose="Discard",
         body=None, extra=None):
    comps = [{"type": "RigidBody", "mass": mass, **(body or {})},
             {"type": component, "stageObjectType": type_name, "stageObjectPurpose": purpose, **(extra or {})}]
    tree = {"name": type_name, "layer": TAP_LAYER, "components": comps, "children": [hit] + pieces}
    KINDS[type_name] = Kind(type_name, tree, height, feet)
    return KINDS[type_name]


def group_kind(type_name, hit, elements, mass=3.0, height=1.0, split_force=5.0, click_times=1, purpose="Discard"):
    """A split group: its own collider covers the whole; `elements` are (kind name, position, rotation)."""
    children = [hit]
    for i, (element, pos, rot) in enumerate(elements):
        child = instance(element, pos, rot=rot, name=f"{element.split('_')[-1]}{i + 1}")
        children.append(child)
    comps = [{"type": "RigidBody", "mass": mass},
             {"type": "StageObjectSplitGroup", "stageObjectType": type_name, "stageObjectPurpose": purpose,
              "splitForce": split_force, "clickTimes": click_times}]
    tree = {"name": type_name, "layer": TAP_LAYER, "components": comps, "children": children}
    KINDS[type_name] = Kind(type_name, tree, height)
    return KINDS[type_name]


def instance(type_name, pos, rot=None, name=None, purpose=None, mass=None, settings=None):
    """A copy of a kind's tree placed at `pos` (its origin), renamed and re-purposed."""
    node = copy.deepcopy(KINDS[type_name].tree)
    node["name"] = name or type_name
    node["position"] = list(pos)
    if rot:
        node["rotation"] = list(rot)
    for comp in node["components"]:
        if comp["type"] in STAGE_OBJECT_KINDS:
            if purpose:
                comp["stageObjectPurpose"] = purpose
            comp.update(settings or {})
        if comp["type"] == "RigidBody" and mass is not None:
            comp["mass"] = mass
    return node


def on_ground(type_name, x, z, level=0.0, **kw):
    """An instance resting on the island (or on `level` more), x and z in stage units."""
    k = KINDS[type_name]
    y = GROUND + level + (0 if k.feet else k.height / 2)
    return instance(type_name, (x, y, z), **kw)


def tower(type_name, x, z, count, prefix, level=0.0, **kw):
    k = KINDS[type_name]
    return [on_ground(type_name, x, z, level=level + i * k.height, name=f"{prefix}{i + 1}", **kw)
            for i in range(count)]


# --- the kinds -------------------------------------------------------------------------------------

def candy_hook():
    """The crook of a candy cane: short pieces round a half circle over the stick, red and white in turn."""
    import math
    pieces, radius, count = [], 0.15, 6
    for i in range(count):
        angle = math.pi * (i + 0.5) / count  # from the stick's top over to the other side
        x, y = radius - radius * math.cos(angle), 0.28 + radius * math.sin(angle)
        pieces.append(part(f"Crook{i + 1}", CYLINDER, (round(x, 4), round(y, 4), 0), (0.15, 0.05, 0.15),
                           "#d62c2c" if i % 2 == 0 else "#f3f3f3", rot=(0, 0, round(-math.degrees(angle), 2))))
    pieces.append(part("Tip", SPHERE, (2 * radius, 0.24, 0), (0.15, 0.15, 0.15), "#d62c2c"))
    return pieces


def define_kinds():
    # Geometry
    kind("Geometry_Box", [part("Cube", BOX, (0, 0, 0), (1, 1, 1), "#eb8c28")], hit_box((1, 1, 1)))
    kind("Geometry_Sphere", [part("Ball", SPHERE, (0, 0, 0), (1, 1, 1), "#3cb4dc")], hit_sphere(0.5))
    kind("Geometry_Capsule", [part("Pill", CAPSULE, (0, 0, 0), (0.6, 0.45, 0.6), "#9b59d0")],
         hit_capsule(0.3, 0.9), height=0.9)

    # Hamburger parts: flat discs stacked into a burger
    kind("Hamburger_HamburgerBottom", [part("Bun", CYLINDER, (0, 0, 0), (1.2, 0.1, 1.2), "#d9a15a")],
         hit_box((1.1, 0.2, 1.1)), height=0.2, mass=0.6)
    kind("Hamburger_Meat", [part("Patty", CYLINDER, (0, 0, 0), (1.15, 0.09, 1.15), "#6b3a1e")],
         hit_box((1.05, 0.18, 1.05)), height=0.18, mass=0.6)
    kind("Hamburger_Cheese", [part("Slice", BOX, (0, 0, 0), (1.15, 0.06, 1.15), "#f7cf2f", rot=(0, 45, 0))],
         hit_box((1.05, 0.06, 1.05)), height=0.06, mass=0.3)
    kind("Hamburger_Tomato", [part("Slice", CYLINDER, (0, 0, 0), (1.0, 0.05, 1.0), "#e0352b")],
         hit_box((0.95, 0.1, 0.95)), height=0.1, mass=0.3)
    kind("Hamburger_Veg", [part("Leaf", CYLINDER, (0, 0, 0), (1.25, 0.03, 1.25), "#4fc24a")],
         hit_box((1.1, 0.06, 1.1)), height=0.06, mass=0.2)
    kind("Hamburger_HamburgerTop",
         [part("Dome", SPHERE, (0, 0, 0), (1.2, 0.55, 1.2), "#d9a15a"),
          part("Seed1", SPHERE, (0.2, 0.25, 0.1), (0.1, 0.05, 0.06), "#fff6d8"),
          part("Seed2", SPHERE, (-0.2, 0.24, -0.05), (0.1, 0.05, 0.06), "#fff6d8"),
          part("Seed3", SPHERE, (0.0, 0.26, -0.25), (0.1, 0.05, 0.06), "#fff6d8")],
         hit_box((1.1, 0.3, 1.1), (0, 0.0, 0)), height=0.3, mass=0.6)

    # Foods
    kind("Foods_Toast", [part("Bread", BOX, (0, 0, 0), (1.0, 0.25, 1.0), "#e8c07a"),
                         part("Crust", BOX, (0, 0, 0), (1.04, 0.2, 1.04), "#a8692b")],
         hit_box((1.04, 0.25, 1.04)), height=0.25, mass=0.5)
    kind("Foods_Cheese", [mesh_part("Wedge", "wedge", (0, 0, 0), (1.0, 0.5, 0.7), "#f6c83a"),
                          part("Hole1", SPHERE, (0.3, -0.05, -0.35), (0.16, 0.16, 0.05), "#c99a1a"),
                          part("Hole2", SPHERE, (0.05, -0.15, -0.35), (0.11, 0.11, 0.05), "#c99a1a"),
                          part("Hole3", SPHERE, (0.35, 0.12, 0.35), (0.12, 0.12, 0.05), "#c99a1a")],
         hit_box((1.0, 0.5, 0.7)), height=0.5, mass=0.8)
    kind("Foods_Donut", [part("Ring", CYLINDER, (0, 0, 0), (0.9, 0.12, 0.9), "#c98a4b"),
                         part("Icing", CYLINDER, (0, 0.08, 0), (0.82, 0.05, 0.82), "#f27bb8"),
                         part("Hole", CYLINDER, (0, 0.1, 0), (0.3, 0.06, 0.3), "#5a3a22")],
         hit_box((0.9, 0.3, 0.9)), height=0.3, mass=0.5)
    kind("Foods_Egg", [part("Shell", SPHERE, (0, 0, 0), (0.55, 0.75, 0.55), "#fbf3e4")],
         hit_sphere(0.3), height=0.6, mass=0.4)
    kind("Foods_IceCream", [part("Cone", CONE, (0, -0.15, 0), (0.5, 0.7, 0.5), "#d8a35d", rot=(180, 0, 0)),
                            part("Scoop", SPHERE, (0, 0.3, 0), (0.6, 0.6, 0.6), "#f5b8d0")],
         hit_box((0.6, 1.1, 0.6), (0, 0.05, 0)), height=1.2, mass=0.6)
    kind("Foods_Watermelon", [part("Rind", SPHERE, (0, 0, 0), (0.9, 0.8, 0.9), "#2e8b3a"),
                              part("Stripe", SPHERE, (0, 0, 0), (0.92, 0.6, 0.5), "#1f5e28")],
         hit_sphere(0.42), height=0.84, mass=1.2)
    kind("Foods_Maki", [part("Nori", CYLINDER, (0, 0, 0), (0.6, 0.22, 0.6), "#1d2b1f"),
                        part("Rice", CYLINDER, (0, 0.02, 0), (0.5, 0.21, 0.5), "#f4f4ee"),
                        part("Fish", CYLINDER, (0, 0.04, 0), (0.2, 0.21, 0.2), "#f27a4a")],
         hit_box((0.6, 0.44, 0.6)), height=0.44, mass=0.4)

    # Christmas
    kind("Christmas_PresentBox_Color_09",
         [part("Box", BOX, (0, 0, 0), (0.8, 0.8, 0.8), "#d63434"),
          part("RibbonX", BOX, (0, 0, 0), (0.82, 0.82, 0.14), "#f4d03f"),
          part("RibbonZ", BOX, (0, 0, 0), (0.14, 0.82, 0.82), "#f4d03f"),
          part("Bow", SPHERE, (0, 0.45, 0), (0.3, 0.15, 0.3), "#f4d03f")],
         hit_box((0.8, 0.8, 0.8)), height=0.8, mass=0.8)
    kind("Christmas_PresentBox_Color_30",
         [part("Box", BOX, (0, 0, 0), (0.8, 0.6, 0.8), "#2f7fd6"),
          part("RibbonX", BOX, (0, 0, 0), (0.82, 0.62, 0.14), "#ffffff"),
          part("RibbonZ", BOX, (0, 0, 0), (0.14, 0.62, 0.82), "#ffffff"),
          part("Bow", SPHERE, (0, 0.35, 0), (0.3, 0.15, 0.3), "#ffffff")],
         hit_box((0.8, 0.6, 0.8)), height=0.6, mass=0.7)
    kind("Christmas_ChristmasBall_02",
         [part("Ball", SPHERE, (0, 0, 0), (0.7, 0.7, 0.7), "#ffffff", override="#c0392b"),
          part("Cap", CYLINDER, (0, 0.37, 0), (0.18, 0.05, 0.18), "#d4af37")],
         hit_sphere(0.35), height=0.7, mass=0.5)
    kind("Christmas_ChristmasBall_06",
         [part("Ball", SPHERE, (0, 0, 0), (0.7, 0.7, 0.7), "#ffffff", override="#8e44ad"),
          part("Cap", CYLINDER, (0, 0.37, 0), (0.18, 0.05, 0.18), "#d4af37")],
         hit_sphere(0.35), height=0.7, mass=0.5)
    kind("Christmas_ChristmasCandy_04",
         [part("Stick", CYLINDER, (0, -0.12, 0), (0.15, 0.4, 0.15), "#f3f3f3"),
          part("Stripe1", CYLINDER, (0, -0.4, 0), (0.16, 0.04, 0.16), "#d62c2c"),
          part("Stripe2", CYLINDER, (0, -0.16, 0), (0.16, 0.04, 0.16), "#d62c2c"),
          part("Stripe3", CYLINDER, (0, 0.08, 0), (0.16, 0.04, 0.16), "#d62c2c")] +
         candy_hook(),
         hit_box((0.4, 1.1, 0.3)), height=1.1, mass=0.4)
    kind("Christmas_ChristmasTree_V1_03",
         [part("Trunk", CYLINDER, (0, -0.85, 0), (0.35, 0.2, 0.35), "#7a4a24"),
          part("Low", CONE, (0, -0.35, 0), (1.6, 0.9, 1.6), "#1e7d32"),
          part("Mid", CONE, (0, 0.25, 0), (1.25, 0.8, 1.25), "#23913a"),
          part("Top", CONE, (0, 0.75, 0), (0.85, 0.6, 0.85), "#2aa544"),
          part("Star", SPHERE, (0, 1.1, 0), (0.25, 0.25, 0.25), "#ffd43b")],
         hit_box((1.4, 2.4, 1.4)), height=2.4, mass=12.0)

    # Buildings
    kind("Building_House_01",
         [part("Walls", BOX, (0, -0.3, 0), (1.6, 1.1, 1.6), "#f1e4c8"),
          mesh_part("Roof", "roof", (0, 0.55, 0), (1.9, 0.75, 1.75), "#c0392b"),
          part("Chimney", BOX, (0.45, 0.7, 0.35), (0.2, 0.45, 0.2), "#8e2a1f"),
          part("Door", BOX, (-0.3, -0.5, -0.81), (0.35, 0.7, 0.04), "#7a4a24"),
          part("Window", BOX, (0.35, -0.2, -0.81), (0.34, 0.34, 0.04), "#7fc8f8")],
         hit_box((1.7, 1.9, 1.7), (0, 0.1, 0)), height=2.0, mass=10.0)
    kind("Building_Car",
         [part("Body", BOX, (0, -0.1, 0), (1.4, 0.4, 0.75), "#a83cbe"),
          part("Cabin", BOX, (-0.05, 0.25, 0), (0.75, 0.35, 0.7), "#cfa0dc"),
          part("WheelFL", CYLINDER, (0.45, -0.3, -0.38), (0.32, 0.05, 0.32), "#222222", rot=(90, 0, 0)),
          part("WheelFR", CYLINDER, (0.45, -0.3, 0.38), (0.32, 0.05, 0.32), "#222222", rot=(90, 0, 0)),
          part("WheelBL", CYLINDER, (-0.45, -0.3, -0.38), (0.32, 0.05, 0.32), "#222222", rot=(90, 0, 0)),
          part("WheelBR", CYLINDER, (-0.45, -0.3, 0.38), (0.32, 0.05, 0.32), "#222222", rot=(90, 0, 0))],
         hit_box((1.4, 0.9, 0.8)), height=0.9, mass=1.0)
    kind("Building_Trash_01",
         [part("Bin", CYLINDER, (0, -0.05, 0), (0.6, 0.38, 0.6), "#7f8c8d"),
          part("Lid", CYLINDER, (0, 0.38, 0), (0.66, 0.04, 0.66), "#566061"),
          part("Handle", BOX, (0, 0.44, 0), (0.25, 0.06, 0.06), "#3d4545")],
         hit_box((0.62, 0.9, 0.62)), height=0.9, mass=0.8)
    kind("Building_Light_01",
         [part("Pole", CYLINDER, (0, -0.1, 0), (0.12, 0.9, 0.12), "#34495e"),
          part("Lamp", SPHERE, (0, 0.9, 0), (0.35, 0.35, 0.35), "#fff3a0"),
          part("Foot", CYLINDER, (0, -0.95, 0), (0.4, 0.05, 0.4), "#34495e")],
         hit_box((0.4, 2.0, 0.4)), height=2.0, mass=6.0)
    kind("Building_House_01_F1",
         [part("Walls", BOX, (0, 0, 0), (1.8, 0.9, 1.8), "#f1e4c8"),
          part("Door", BOX, (0, -0.1, -0.91), (0.4, 0.7, 0.04), "#7a4a24")],
         hit_box((1.8, 0.9, 1.8)), height=0.9, mass=2.0)
    kind("Building_House_01_F2",
         [part("Walls", BOX, (0, 0, 0), (1.8, 0.9, 1.8), "#e6d3ad"),
          part("WindowL", BOX, (-0.45, 0.05, -0.91), (0.35, 0.35, 0.04), "#7fc8f8"),
          part("WindowR", BOX, (0.45, 0.05, -0.91), (0.35, 0.35, 0.04), "#7fc8f8")],
         hit_box((1.8, 0.9, 1.8)), height=0.9, mass=2.0)
    kind("CubeElement", [part("Cube", BOX, (0, 0, 0), (0.9, 0.9, 0.9), "#9aaaf0")], hit_box((0.9, 0.9, 0.9)),
         height=0.9, mass=1.0)
    # The roof of the grouped house: a split group of two roof halves, each one slope of a gable.
    for side, turn in (("RoofLeft", None), ("RoofRight", (0, 180, 0))):
        KINDS[side] = Kind("CubeElement", {
            "name": side, "layer": TAP_LAYER,
            "components": [{"type": "RigidBody", "mass": 1.0},
                           {"type": "StageObject", "stageObjectType": "CubeElement", "stageObjectPurpose": "Discard"}],
            "children": [hit_box((0.9, 0.7, 1.8)),
                         mesh_part("Slope", "wedge", (0, 0, 0), (0.9, 0.7, 1.8), "#c0392b", rot=turn)]}, 0.7, icon=False)
    group_kind("Building_House_01_F3", hit_box((1.8, 0.7, 1.8)),
               [("RoofLeft", (-0.45, 0, 0), None), ("RoofRight", (0.45, 0, 0), None)],
               mass=2.0, height=0.7, split_force=1000.0, click_times=1)
    group_kind("Grouped_Building_House_01", hit_box((1.8, 2.5, 1.8)),
               [("Building_House_01_F1", (0, -0.8, 0), None), ("Building_House_01_F2", (0, 0.1, 0), None),
                ("Building_House_01_F3", (0, 0.9, 0), None)],
               mass=6.0, height=2.5, split_force=5.0, click_times=1)

    # The grouped burger: bun, meat, cheese, tomato, salad and bun, bottom to top.
    stack = [("Hamburger_HamburgerBottom", 0.2), ("Hamburger_Meat", 0.18), ("Hamburger_Cheese", 0.06),
             ("Hamburger_Tomato", 0.1), ("Hamburger_Veg", 0.06), ("Hamburger_HamburgerTop", 0.3)]
    total = sum(h for _, h in stack)
    elements, y = [], -total / 2
    for name, h in stack:
        elements.append((name, (0, round(y + h / 2, 3), 0), None))
        y += h
    group_kind("Grouped_Hamburger_Hamburger", hit_box((1.15, total, 1.15)), elements, mass=3.0,
               height=total, split_force=4.0, click_times=0)

    # A watermelon cut into slices that fall apart.
    kind("Foods_Tempura", [part("Batter", CAPSULE, (0, 0, 0), (0.4, 0.5, 0.4), "#e9b949", rot=(0, 0, 90)),
                           part("Tail", CONE, (0.65, 0, 0), (0.3, 0.3, 0.3), "#e8553a", rot=(0, 0, -90))],
         hit_box((1.3, 0.4, 0.4)), height=0.4, mass=0.4)
    group_kind("Grouped_Foods_Watermelon", hit_sphere(0.85),
               [("Foods_Watermelon", (-0.42, -0.42, -0.42), None), ("Foods_Watermelon", (0.42, -0.42, -0.42), None),
                ("Foods_Watermelon", (-0.42, -0.42, 0.42), None), ("Foods_Watermelon", (0.42, -0.42, 0.42), None),
                ("Foods_Watermelon", (0, 0.4, 0), None)],
               mass=4.0, height=1.7, split_force=4.0, click_times=1)

    # A dog built of cubes: a body of three with legs under the ends and a tail, and a head on top of
    # the front with a snout, an ear and an eye. Each cube is a CubeElement that falls off on its own.
    def dog_cube(name, extras):
        KINDS[name] = Kind("CubeElement", {
            "name": name, "layer": TAP_LAYER,
            "components": [{"type": "RigidBody", "mass": 1.0},
                           {"type": "StageObject", "stageObjectType": "CubeElement", "stageObjectPurpose": "Discard"}],
            "children": [hit_box((0.9, 0.9, 0.9)), part("Cube", BOX, (0, 0, 0), (0.9, 0.9, 0.9), "#9aaaf0")] + extras},
            0.9, icon=False)
    leg = lambda name, x, z: part(name, BOX, (x, -0.45, z), (0.22, 0.24, 0.22), "#6f7fc8")
    dog_cube("DogRear", [leg("LegL", -0.2, -0.25), leg("LegR", -0.2, 0.25),
                         part("Tail", BOX, (-0.5, 0.35, 0), (0.24, 0.12, 0.12), "#6f7fc8", rot=(0, 0, 35))])
    dog_cube("DogMiddle", [])
    dog_cube("DogFront", [leg("LegL", 0.2, -0.25), leg("LegR", 0.2, 0.25)])
    dog_cube("DogHead", [part("Snout", BOX, (0.55, -0.15, 0), (0.3, 0.3, 0.42), "#c5cff7"),
                         part("Nose", BOX, (0.71, -0.08, 0), (0.06, 0.1, 0.14), "#222222"),
                         part("EarL", BOX, (-0.15, 0.5, -0.3), (0.2, 0.22, 0.1), "#6f7fc8"),
                         part("EarR", BOX, (-0.15, 0.5, 0.3), (0.2, 0.22, 0.1), "#6f7fc8"),
                         part("EyeL", BOX, (0.3, 0.15, -0.46), (0.1, 0.12, 0.03), "#111111"),
                         part("EyeR", BOX, (0.3, 0.15, 0.46), (0.1, 0.12, 0.03), "#111111")])
    group_kind("Grouped_Cube_Dog", hit_box((2.7, 1.8, 0.9), (0.0, 0.0, 0)),
               [("DogRear", (-0.9, -0.45, 0), None), ("DogMiddle", (0.0, -0.45, 0), None),
                ("DogFront", (0.9, -0.45, 0), None), ("DogHead", (0.9, 0.45, 0), None)],
               mass=4.0, height=1.8, split_force=4.5, click_times=1)

    # Gems and targets
    kind("Gems_Diamond", [mesh_part("Stone", "gem", (0, 0, 0), (0.7, 0.7, 0.7), "#6fd6f8")],
         hit_box((0.6, 0.7, 0.6)), height=0.7, mass=0.5, component="StageObject_Treasure")
    kind("Gems_Heart", [part("LobeL", SPHERE, (-0.17, 0.12, 0), (0.42, 0.42, 0.3), "#e8336d"),
                        part("LobeR", SPHERE, (0.17, 0.12, 0), (0.42, 0.42, 0.3), "#e8336d"),
                        part("Tip", CONE, (0, -0.18, 0), (0.55, 0.45, 0.3), "#e8336d", rot=(180, 0, 0))],
         hit_box((0.75, 0.7, 0.3)), height=0.7, mass=0.5, component="StageObject_Treasure")
    kind("Target_Chest", [part("Chest", BOX, (0, -0.1, 0), (1.2, 0.6, 0.8), "#8b5a2b"),
                          part("Lid", CYLINDER, (0, 0.2, 0), (0.8, 0.6, 0.8), "#a0693a", rot=(0, 0, 90)),
                          part("Lock", BOX, (0, 0.05, -0.41), (0.18, 0.22, 0.04), "#f1c40f")],
         hit_box((1.2, 0.8, 0.8)), height=0.8, mass=6.0, component="StageObject_Treasure")
    kind("Target", [part("Ring1", CYLINDER, (0, 0, 0), (1.0, 0.05, 1.0), "#e74c3c", rot=(90, 0, 0)),
                    part("Ring2", CYLINDER, (0, 0, -0.02), (0.66, 0.05, 0.66), "#ffffff", rot=(90, 0, 0)),
                    part("Bull", CYLINDER, (0, 0, -0.04), (0.3, 0.05, 0.3), "#e74c3c", rot=(90, 0, 0))],
         hit_box((1.0, 1.0, 0.2)), height=1.0, mass=0.8)

    # Animals and people: origin at the feet; they wander.
    def animal(type_name, colour, head, extra_parts=(), mass=1.0, purpose="Discard", size=(0.8, 0.5, 0.45)):
        sx, sy, sz = size
        legs = [part(f"Leg{i}", BOX, (x * sx * 0.35, 0.12, z * sz * 0.3), (0.1, 0.24, 0.1), "#3b2a1e")
                for i, (x, z) in enumerate(((1, 1), (1, -1), (-1, 1), (-1, -1)))]
        pieces = [part("Body", BOX, (0, 0.24 + sy / 2, 0), (sx, sy, sz), colour),
                  part("Head", BOX, (sx / 2 + 0.12, 0.3 + sy, 0), (0.35, 0.35, 0.35), head)] + legs + list(extra_parts)
        return kind(type_name, pieces, hit_box((sx + 0.3, sy + 0.55, sz), (0.1, (sy + 0.55) / 2, 0)), mass=mass,
                    height=sy + 0.55, component="StageObject_People", feet=True, purpose=purpose,
                    body={"angularDamping": 1})

    animal("Animal_Pig", "#f4a6b8", "#f7b8c8", [part("Snout", BOX, (0.62, 0.78, 0), (0.08, 0.15, 0.2), "#d77a92")])
    animal("Animal_SheepWhite", "#f5f5f0", "#3a3a3a", [part("Wool", SPHERE, (0, 0.6, 0), (0.9, 0.55, 0.6), "#ffffff")])
    animal("Animal_ChickenBrown", "#a0522d", "#a0522d", [part("Comb", BOX, (0.45, 0.95, 0), (0.1, 0.12, 0.06), "#e53935")],
           size=(0.45, 0.4, 0.35), mass=0.6)
    animal("Animal_CowBlW", "#ffffff", "#ffffff", [part("Spot", BOX, (0.1, 0.75, -0.26), (0.35, 0.25, 0.04), "#222222"),
                                                   part("Spot2", BOX, (-0.25, 0.6, 0.26), (0.3, 0.3, 0.04), "#222222")],
           size=(1.1, 0.6, 0.55), mass=6.0, purpose="Stay")
    animal("Animal_DuckWhite", "#fafafa", "#fafafa", [part("Beak", BOX, (0.45, 0.85, 0), (0.18, 0.06, 0.12), "#f39c12")],
           size=(0.45, 0.35, 0.35), mass=0.6)
    animal("Animal_DogKnight", "#c8a165", "#c8a165", [part("Helmet", SPHERE, (0.52, 1.05, 0), (0.38, 0.2, 0.38), "#95a5a6"),
                                                      part("Shield", BOX, (0, 0.55, -0.26), (0.4, 0.4, 0.05), "#2c3e90")])

    def person(type_name, shirt, hat, purpose="Discard", mass=1.0):
        pieces = [part("Legs", BOX, (0, 0.25, 0), (0.36, 0.5, 0.25), "#2c3e50"),
                  part("Shirt", BOX, (0, 0.72, 0), (0.45, 0.45, 0.3), shirt),
                  part("Head", SPHERE, (0, 1.12, 0), (0.32, 0.32, 0.32), "#f2c7a5"),
                  part("Hat", CONE, (0, 1.35, 0), (0.45, 0.25, 0.45), hat),
                  part("Patch", BOX, (0.08, 1.15, -0.16), (0.08, 0.08, 0.02), "#111111")]
        return kind(type_name, pieces, hit_box((0.5, 1.45, 0.35), (0, 0.725, 0)), mass=mass, height=1.45,
                    component="StageObject_People", feet=True, purpose=purpose, body={"angularDamping": 1})

    person("Pirate_Pirate01", "#c0392b", "#1b1b1b")
    person("Pirate_Pirate02", "#2e86c1", "#6c3483", purpose="Stay", mass=5.0)

    # Flowers: a stem and a blossom.
    for i, colour in enumerate(("#e74c3c", "#f1c40f", "#9b59b6", "#ff8fb1"), start=1):
        kind(f"Flowers_Flower0{i}", [part("Stem", CYLINDER, (0, -0.1, 0), (0.08, 0.3, 0.08), "#27ae60"),
                                     part("Blossom", SPHERE, (0, 0.25, 0), (0.45, 0.2, 0.45), colour),
                                     part("Heart", SPHERE, (0, 0.3, 0), (0.15, 0.12, 0.15), "#f7dc6f")],
             hit_box((0.45, 0.8, 0.45)), height=0.8, mass=3.0, purpose="Stay")


def charge(name, x, z, level=0.0):
    """A charge from the charge template, standing on the island (kinematic, so it stays put)."""
    with open(os.path.join(ROOT, "objects", "tnt.json")) as f:
        node = json.load(f)
    node["name"] = name
    node["position"] = [x, GROUND + level + 0.25, z]
    return node


def static_block(name, pos, size, colour, layer=TAP_LAYER, extra=()):
    return {"name": name, "layer": layer, "position": list(pos), "scale": list(size),
            "components": [{"type": "BoxShape"}, {"type": "MeshView", "primitive": BOX, "colour": rgb(colour)}]
            + list(extra)}


# --- ground ---------------------------------------------------------------------------------------
# The ground is stage content: each stage brings its own islands, piers, rafts and rocks. Ground named
# "Base" is free ground: a tap on it explodes at once without a charge, so stages have it only where
# they are about such blasts. Other ground is scenery that taps pass through (layer 0).

SAND, GRASS, ROCK, WOOD, SNOW, ICE = "#d9c799", "#7cc36a", "#8a8d91", "#a47148", "#f1f5f9", "#bfe3f2"


def slab(name, x, z, w, d, colour, top=GROUND, depth=2.0, free=False, rot=0):
    """A block of ground whose top is at `top`, reaching `depth` down into the sea."""
    node = static_block("Base" if free else name, (x, top - depth / 2, z), (w, depth, d), colour,
                        layer=TAP_LAYER if free else 0)
    if rot:
        node["rotation"] = [0, rot, 0]
    if free and name != "Base":
        return {"name": name, "children": [node]}
    return node


def ground(*pieces):
    return {"name": "Ground", "children": list(pieces)}


def deck(name, x, z, w, d, top=GROUND, colour=WOOD):
    """A wooden deck on piles: a thin slab with a pile under each corner."""
    piles = [static_block(f"Pile{i + 1}", (x + sx * (w / 2 - 0.2), (top - 0.3 - 1.0) / 2, z + sz * (d / 2 - 0.2)),
                          (0.3, top - 0.3 + 1.0, 0.3), "#6b4a2b", layer=0)
             for i, (sx, sz) in enumerate(((1, 1), (1, -1), (-1, 1), (-1, -1)))]
    return {"name": name, "children": [slab("Deck", x, z, w, d, colour, top=top, depth=0.3)] + piles}


def rock(name, x, z, w, d, top=GROUND, colour=ROCK):
    return slab(name, x, z, w, d, colour, top=top, depth=top + 1.5)


# --- references ------------------------------------------------------------------------------------

def finalise(node, path):
    """Fills every stored reference of the stage-object kinds below `node`, whose path is `path`."""
    names = {}
    for child in node.get("children", []):
        names[child["name"]] = names.get(child["name"], 0) + 1
    assert all(n == 1 for n in names.values()), (path, names)
    for comp in node.get("components", []):
        if comp["type"] in STAGE_OBJECT_KINDS:
            comp["rigid"] = f"{path}:RigidBody"
            colls = []
            for child in node.get("children", []):
                for c in child.get("components", []):
                    if c["type"] in COLLIDERS:
                        colls.append(f"{path}/{child['name']}:{c['type']}")
                        break
            comp["colls"] = colls
            if comp["type"] == "StageObjectSplitGroup":
                comp["elements"] = list(stage_objects_below(node, path))
            if comp["type"] == "StageObject_TNT":
                comp["viewTrans"] = f"{path}/View"
    for child in node.get("children", []):
        finalise(child, f"{path}/{child['name']}")


def stage_objects_below(node, path):
    for child in node.get("children", []):
        child_path = f"{path}/{child['name']}"
        if any(c["type"] in STAGE_OBJECT_KINDS for c in child.get("components", [])):
            yield child_path
        yield from stage_objects_below(child, child_path)


def used_types(node, out):
    for comp in node.get("components", []):
        if comp["type"] in STAGE_OBJECT_KINDS and comp["type"] != "StageObject_TNT":
            out.add(comp["stageObjectType"])
    for child in node.get("children", []):
        used_types(child, out)


# --- building materials ----------------------------------------------------------------------------
# Scenery that blasts push and the player may charge: boxes of purpose None (they need not go), so
# that bigger structures can be built of them. Their type is CubeElement; no icon shows for them.

def material(name, size, colour, mass):
    KINDS[name] = Kind("CubeElement", {
        "name": name, "layer": TAP_LAYER,
        "components": [{"type": "RigidBody", "mass": mass},
                       {"type": "StageObject", "stageObjectType": "CubeElement", "stageObjectPurpose": "None"}],
        "children": [hit_box(size), part("Look", BOX, (0, 0, 0), size, colour)]}, size[1], icon=False)


def define_materials():
    material("Block", (0.5, 0.5, 0.5), "#c8a27a", 0.9)
    material("Brick", (1.0, 0.5, 0.5), "#c0664a", 1.2)
    material("Plank", (2.0, 0.2, 0.5), "#b07a45", 0.8)
    material("Post", (0.4, 1.0, 0.4), "#8a5a32", 1.0)
    material("Slab", (1.2, 0.25, 1.2), "#9aa3ad", 1.5)
    material("Stone", (1.0, 1.0, 1.0), "#7d8590", 4.0)
    material("Floor", (2.4, 0.2, 2.4), "#a0693a", 3.0)


def recolour(node, colour):
    for child in node.get("children", []):
        for comp in child.get("components", []):
            if comp["type"] == "MeshView":
                comp["colour"] = rgb(colour)
    return node


def group(name, children, pos=(0, 0, 0)):
    return {"name": name, "position": list(pos), "children": children}


def grid(prefix, kind_name, x, z, nx, nz, ny, level=0.0, colour=None, gap=0.02, **kw):
    """A block of pieces nx by nz wide and ny high, centred on (x, z), resting on `level`."""
    k = KINDS[kind_name]
    size = k.tree["children"][0]["components"][0]["size"]
    if kw.get("rot") == (0, 90, 0):
        size = (size[2], size[1], size[0])
    out = []
    for iy in range(ny):
        for ix in range(nx):
            for iz in range(nz):
                px = x + (ix - (nx - 1) / 2) * (size[0] + gap)
                pz = z + (iz - (nz - 1) / 2) * (size[2] + gap)
                node = on_ground(kind_name, round(px, 3), round(pz, 3), level=level + iy * (size[1] + 0.002),
                                 name=f"{prefix}{iy + 1}_{ix + 1}_{iz + 1}", **kw)
                out.append(recolour(node, colour) if colour else node)
    return out


# --- the stages ------------------------------------------------------------------------------------

def walkers(name, people, y=GROUND, pos=(0, 0)):
    """A node on the ground whose children wander within 2.5 of its centre."""
    return {"name": name, "position": [pos[0], y, pos[1]], "children": people}


def world1():
    """Sunny Isles: sand that explodes when tapped, then charges, and what they do together."""
    s = []
    # a charge, and free ground. The ball in the middle is what the tutorial's hand points at: a
    # charge on it throws it away from the camera and it rolls off, however the stage is turned (its
    # ways to the four edges are kept clear). The rest stands in the corners: tap the sand beside it.
    s.append(("First Splash", 5, [
        ground(slab("Base", 0, 0, 5, 5, SAND, free=True)),
        on_ground("Geometry_Sphere", 0, 0, name="Ball"),
        on_ground("Geometry_Box", 1.8, 1.8, name="BoxLeft"),
        on_ground("Geometry_Box", -1.8, -1.8, name="BoxRight"),
        on_ground("Geometry_Capsule", -1.8, 1.8, name="Pill"),
    ]))
    # a charge. The grass does not explode: tap the crates in the middle, or a tower of breakfast, to
    # put a charge on it.
    s.append(("Breakfast Towers", 3, [
        ground(slab("Meadow", 0, 0, 5.5, 5.5, GRASS)),
        group("Crates", grid("Crate", "Block", 0, 0, 2, 2, 2)),
        *tower("Foods_Toast", 1.25, 0.2, 3, "Toast"),
        *tower("Foods_Donut", -1.25, -0.2, 3, "Donut"),
        on_ground("Foods_Egg", 0.2, 1.2, name="Egg"),
        on_ground("Foods_Cheese", -0.2, -1.25, name="Cheese"),
        on_ground("Foods_Maki", 1.0, -1.0, name="Maki"),
    ]))
    # something that must stay. The house is heavy; the rubbish round it is not.
    s.append(("Mind the House", 5, [
        ground(slab("Base", 0, 0, 6.5, 6.5, SAND, free=True)),
        on_ground("Building_House_01", 0, 0.2, name="House", purpose="Stay"),
        on_ground("Building_Trash_01", -2.5, -2.4, name="TrashA"),
        on_ground("Building_Trash_01", 2.5, -2.4, name="TrashB"),
        on_ground("Foods_Watermelon", -2.5, 2.4, name="Melon"),
        on_ground("Foods_IceCream", 2.5, 2.5, name="IceCream"),
        on_ground("Building_Car", 0, -2.6, name="Car"),
    ]))
    # split groups, among things that must stay.
    s.append(("Melon Patch", 3, [
        ground(slab("Base", 0, 0, 7, 7, SAND, free=True)),
        on_ground("Grouped_Foods_Watermelon", -2.2, 1.4, name="MelonLeft"),
        on_ground("Grouped_Foods_Watermelon", 2.2, 1.4, name="MelonRight"),
        on_ground("Grouped_Cube_Dog", 0, -2.3, name="CubeDog"),
        on_ground("Flowers_Flower02", 0, 1.4, name="Sunflower"),
        on_ground("Flowers_Flower03", -2.9, -0.2, name="Violet"),
        on_ground("Flowers_Flower04", 2.9, -0.2, name="Blossom"),
        on_ground("Flowers_Flower01", 0, 3.0, name="Rose"),
    ]))
    # a chain. A charge sets off the charges in its reach; the two rows are too far apart for one.
    rows = [charge(f"Charge{row}{i + 1}", x, z) for row, z in (("F", -2.0), ("B", 2.0))
            for i, x in enumerate((-2.4, -0.8, 0.8, 2.4))]
    presents = [on_ground("Christmas_PresentBox_Color_09" if i % 2 else "Christmas_PresentBox_Color_30",
                          x, z, name=f"Present{i + 1}")
                for i, (x, z) in enumerate(((-2.4, -2.9), (0.8, -2.9), (-0.8, 2.9), (2.4, 2.9)))]
    s.append(("Chain Reaction", 3, [ground(slab("Meadow", 0, 0, 7, 7, GRASS))] + rows + presents))
    # a burger comes apart on its second blast; two burgers far apart.
    s.append(("Burger Break", 3, [
        ground(slab("Base", 0, 0, 7.5, 7.5, SAND, free=True)),
        on_ground("Grouped_Hamburger_Hamburger", -2.7, 2.7, name="BurgerLeft", settings={"clickTimes": 2}),
        on_ground("Grouped_Hamburger_Hamburger", 2.7, -2.7, name="BurgerRight", settings={"clickTimes": 2}),
        on_ground("Flowers_Flower01", 0, 0, name="Rose"),
        on_ground("Flowers_Flower04", -2.9, -2.9, name="Blossom"),
        on_ground("Flowers_Flower03", 2.9, 2.9, name="Violet"),
    ]))
    # wanderers. The farm animals roam; the cow must stay on the farm.
    s.append(("Farmyard Stroll", 5, [
        ground(slab("Base", 0, 0, 7, 7, SAND, free=True)),
        walkers("Farm", [
            on_ground("Animal_Pig", -1.8, 1.5, name="Pig", level=-GROUND),
            on_ground("Animal_SheepWhite", 1.8, 1.5, name="Sheep", level=-GROUND),
            on_ground("Animal_ChickenBrown", 1.8, -1.5, name="Chicken", level=-GROUND),
            on_ground("Animal_DuckWhite", -1.8, -1.5, name="Duck", level=-GROUND),
        ]),
        on_ground("Animal_CowBlW", 0, 0, name="Cow", purpose="Stay"),
    ]))
    # a structure. Towers of sand blocks with the prizes on top; blast a tower's foot.
    castle = []
    for i, (x, z) in enumerate(((-2.3, -2.3), (2.3, -2.3), (-2.3, 2.3), (2.3, 2.3))):
        castle += grid(f"T{i + 1}_", "Block", x, z, 2, 2, 3, colour="#e3c98f")
    walls = (grid("WS", "Block", 0, -2.3, 6, 1, 2, colour="#d6b97a") +
             grid("WN", "Block", 0, 2.3, 6, 1, 2, colour="#d6b97a"))
    s.append(("Sandcastle", 1, [
        ground(slab("Base", 0, 0, 7.5, 7.5, SAND, free=True)),
        group("Castle", castle + walls),
        on_ground("Foods_IceCream", -2.3, -2.3, level=1.5, name="IceCreamA"),
        on_ground("Foods_IceCream", 2.3, 2.3, level=1.5, name="IceCreamB"),
        on_ground("Christmas_ChristmasCandy_04", 2.3, -2.3, level=1.5, name="CandyA"),
        on_ground("Christmas_ChristmasCandy_04", -2.3, 2.3, level=1.5, name="CandyB"),
    ]))
    # a blast from the ground. One charge only, and a charge on a box only lifts it: blast the
    # sand behind each box instead.
    s.append(("Sand Blast", 1, [
        ground(slab("Base", 0, 0, 7, 7, SAND, free=True)),
        on_ground("Geometry_Box", 2.7, 0, name="BoxEast"),
        on_ground("Geometry_Box", -2.7, 0, name="BoxWest"),
        on_ground("Geometry_Box", 0, 2.7, name="BoxNorth"),
        on_ground("Geometry_Box", 0, -2.7, name="BoxSouth"),
        on_ground("Geometry_Sphere", 2.6, 2.6, name="BallA"),
        on_ground("Geometry_Sphere", -2.6, -2.6, name="BallB"),
    ]))
    # everything so far: a pad of sand, a chain, groups, a house that stays and a wandering knight.
    s.append(("Island Fair", 4, [
        ground(slab("Meadow", 0, 0, 7.5, 7.5, GRASS),
               slab("Pad", -2.3, -2.3, 2.4, 2.4, SAND, top=GROUND + 0.02, free=True)),
        on_ground("Building_House_01", 0.6, 0.6, name="House", purpose="Stay"),
        on_ground("Grouped_Hamburger_Hamburger", -2.8, 2.8, name="Burger", settings={"clickTimes": 1}),
        on_ground("Grouped_Cube_Dog", 2.3, 2.9, name="CubeDog"),
        on_ground("Grouped_Foods_Watermelon", -2.5, -2.5, name="Melon"),
        walkers("Yard", [on_ground("Animal_DogKnight", 1.5, -1.5, name="Knight", level=-GROUND)]),
        charge("ChargeA", 1.2, -3.0), charge("ChargeB", 2.8, -3.0), charge("ChargeC", 3.0, -1.2),
        on_ground("Foods_Maki", 3.2, -2.3, name="Maki"),
        on_ground("Foods_Tempura", -3.2, 0.4, name="Tempura"),
        group("Stall", grid("S", "Block", 3.0, 0.8, 1, 2, 2)),
    ]))
    return in_order(s, ["First Splash", "Breakfast Towers", "Mind the House", "Melon Patch", "Chain Reaction",
                        "Burger Break", "Farmyard Stroll", "Sand Blast", "Sandcastle", "Island Fair"])


def world2():
    """Pirate Harbour: piers, rafts and rocks; nothing moves without a charge."""
    s = []
    # pirates roam the pier round their chest, which must stay; the crusher smashes what it meets.
    s.append(("Pirate Cove", 5, [
        ground(deck("Pier", 0, 0, 6.6, 6.6)),
        walkers("Deck", [
            on_ground("Pirate_Pirate01", -1.5, 1.0, name="PirateA", level=-GROUND),
            on_ground("Pirate_Pirate01", 1.5, -1.0, name="PirateB", level=-GROUND),
            on_ground("Pirate_Pirate01", 1.5, 1.5, name="PirateC", level=-GROUND),
        ]),
        on_ground("Target_Chest", 0, 0, name="Chest", purpose="Stay"),
        group("Crates", grid("CrateA", "Block", -2.4, -2.4, 2, 2, 1) + grid("CrateB", "Block", 2.4, 2.4, 2, 2, 1)),
        static_block("Crusher", (2.8, 1.5, -2.8), (0.8, 1, 0.8), "#5d6d7e", layer=0, extra=[{"type": "TriggerDestroyer"}]),
    ]))
    # a treasure: the gems stand on rocks out at sea, a lookout on a third rock must stay.
    s.append(("Gem Rock", 6, [
        ground(rock("RockLeft", 2.3, 0.8, 2.4, 2.0, top=1.6), rock("RockRight", -2.3, 0.8, 2.4, 2.0, top=1.6),
               rock("Lookout", 0, -2.6, 1.6, 1.6, top=1.2)),
        on_ground("Gems_Diamond", 1.6, 0.4, level=0.6, name="DiamondA"),
        on_ground("Gems_Heart", 2.3, 0.8, level=0.6, name="HeartA"),
        on_ground("Gems_Diamond", 3.0, 1.2, level=0.6, name="DiamondB"),
        on_ground("Gems_Heart", -1.6, 0.4, level=0.6, name="HeartB"),
        on_ground("Gems_Diamond", -2.3, 0.8, level=0.6, name="DiamondC"),
        on_ground("Gems_Heart", -3.0, 1.2, level=0.6, name="HeartC"),
        on_ground("Pirate_Pirate02", 0, -2.6, level=0.2, name="Lookout", purpose="Stay"),
    ]))
    # treasure on rafts; a crate on each raft takes the charge that throws the treasure off.
    rafts, loot = [], []
    for i, (x, z) in enumerate(((-2.2, -2.2), (2.2, -2.2), (-2.2, 2.2), (2.2, 2.2))):
        rafts.append(slab(f"Raft{i + 1}", x, z, 2.0, 2.0, WOOD, top=0.7, depth=0.3))
        loot.append(on_ground("Gems_Diamond" if i % 2 else "Gems_Heart", x + 0.35 * (1 if x > 0 else -1),
                              z + 0.35 * (1 if z > 0 else -1), level=-0.3, name=f"Gem{i + 1}"))
        loot += grid(f"Crate{i + 1}_", "Block", x - 0.3 * (1 if x > 0 else -1), z - 0.3 * (1 if z > 0 else -1),
                     1, 1, 1, level=-0.3)
    s.append(("Treasure Rafts", 8, [ground(*rafts)] + loot))
    # a falling floor: the treasure rests on platforms over the water, on posts that stand on
    # stumps of rock; blow a post and the floor tips into the sea.
    floors, stumps = [], []
    for i, x in enumerate((-2.1, 2.1)):
        posts = []
        for j, (sx, sz) in enumerate(((1, 1), (1, -1), (-1, 1), (-1, -1))):
            stumps.append(rock(f"Stump{i + 1}_{j + 1}", x + sx * 0.9, sz * 0.9, 0.6, 0.6, top=0.5))
            posts.append(on_ground("Post", x + sx * 0.9, sz * 0.9, level=-0.5, name=f"Post{j + 1}"))
        floor = [on_ground("Floor", x, 0, level=0.5, name="Floor")]
        floors.append(group(f"Platform{i + 1}", posts + floor))
    s.append(("Falling Floor", 3, [
        ground(*stumps),
        *floors,
        on_ground("Target_Chest", -2.1, 0.2, level=0.75, name="ChestA", mass=1.5),
        on_ground("Target_Chest", 2.1, -0.2, level=0.75, name="ChestB", mass=1.5),
        on_ground("Gems_Diamond", -2.1, -0.8, level=0.75, name="Diamond"),
        on_ground("Gems_Heart", 2.1, 0.8, level=0.75, name="Heart"),
    ]))
    # a blast from the ground in the harbour: a pad of loose sand in the middle, a charge for the rest.
    s.append(("Powder Pad", 3, [
        ground(deck("Pier", 0, 0, 6.4, 6.4), slab("Pad", -2.0, 0, 2.0, 2.4, SAND, top=GROUND + 0.02, free=True)),
        on_ground("Foods_Watermelon", -2.6, 1.9, name="MelonA"),
        on_ground("Foods_Watermelon", -2.6, -1.9, name="MelonB"),
        on_ground("Building_Trash_01", -0.6, 2.6, name="Barrel"),
        on_ground("Target_Chest", 2.6, 2.5, name="ChestA", mass=1.0),
        on_ground("Target_Chest", 2.6, -2.5, name="ChestB", mass=1.0),
        group("Crates", grid("CrateA", "Block", 1.6, 2.0, 1, 2, 1) + grid("CrateB", "Block", 1.6, -2.0, 1, 2, 1)),
        on_ground("Pirate_Pirate02", 0.6, 0, name="Captain", purpose="Stay"),
    ]))
    # a timed chain: the fuse runs across the pier where the pirates roam; light it when they are
    # beside it, not on it.
    fuse = [charge(f"Fuse{i + 1}", x, 0.9) for i, x in enumerate((-2.7, -0.9, 0.9, 2.7))]
    s.append(("Timed Fuse", 2, [
        ground(deck("Pier", 0, 0.6, 6.6, 6.6), slab("Raft", -2.6, -3.4, 1.6, 1.0, WOOD, top=0.6, depth=0.3)),
        *fuse,
        on_ground("Target_Chest", -2.9, -3.4, level=-0.4, name="Chest", mass=1.5),
        on_ground("Building_Trash_01", -2.1, -3.4, level=-0.4, name="Barrel"),
        walkers("Crew", [
            on_ground("Pirate_Pirate01", -1.0, -1.5, name="PirateA", level=-GROUND),
            on_ground("Pirate_Pirate01", 1.0, 1.8, name="PirateB", level=-GROUND),
            on_ground("Pirate_Pirate01", 1.8, -1.0, name="PirateC", level=-GROUND),
        ], pos=(0, 0.6)),
    ]))
    # a wreck on a reef, its hold full of powder: the right charge breaks the ship apart; the
    # rowboat needs one of its own.
    hull = (grid("PortSide", "Plank", 0, -0.35, 2, 1, 3, colour="#8b5a2b", gap=0.0) +
            grid("Starboard", "Plank", 0, 1.15, 2, 1, 3, colour="#8b5a2b", gap=0.0) +
            grid("Bow", "Block", 2.25, 0.4, 1, 2, 3, colour="#7a4a24") +
            grid("Stern", "Block", -2.25, 0.4, 1, 3, 4, colour="#7a4a24"))
    deck_planks = [recolour(on_ground("Plank", -1.0, 0.4, level=1.8, rot=(0, 90, 0), name="Board"), "#a0693a")]
    mast = grid("Mast", "Block", 0.4, 0.4, 1, 1, 6, level=0.0, colour="#6b4a2b")
    kegs = [charge(f"Keg{i + 1}", x, 0.4) for i, x in enumerate((-1.4, 1.4))]
    s.append(("Shipwreck", 2, [
        ground(rock("Reef", 0, 0.4, 5.6, 2.4, top=0.9), slab("Rowboat", -1.6, -3.5, 1.0, 0.8, WOOD, top=0.6, depth=0.3),
               rock("Breakwater", -1.6, -2.4, 3.4, 0.5, top=2.6)),
        group("Ship", hull + mast + deck_planks),
        *kegs,
        on_ground("Target_Chest", -1.0, 0.4, level=2.0, name="Chest", mass=1.5),
        on_ground("Gems_Diamond", 0.4, 0.4, level=2.9, name="Diamond"),
        on_ground("Gems_Heart", 1.6, 0.5, level=1.4, name="Heart"),
        on_ground("Pirate_Pirate01", -1.6, -3.5, level=-0.4, name="Rower", mass=2.0),
    ]))
    # a structure that must fall the right way: the lighthouse carries the lamp and the gems;
    # toppled towards the sea they go with it, towards the cottage they stay and the cottage may not.
    s.append(("Lighthouse", 2, [
        ground(rock("Cliff", -0.6, 0.6, 6.0, 4.0), rock("Landing", 3.2, -3.0, 1.4, 1.2, top=0.8)),
        group("Tower", grid("Stone", "Block", -2.4, 0.6, 2, 2, 7, colour="#f0f0f0") +
              grid("Band", "Block", -2.4, 0.6, 2, 2, 1, level=3.5, colour="#d63434")),
        on_ground("Geometry_Box", -2.4, 0.6, level=4.0, name="Lamp"),
        on_ground("Gems_Diamond", -2.65, 0.35, level=5.0, name="Diamond"),
        on_ground("Gems_Heart", -2.15, 0.85, level=5.0, name="Heart"),
        on_ground("Building_House_01", 0.4, 0.6, name="Cottage", purpose="Stay"),
        on_ground("Building_Trash_01", 3.5, -3.0, level=-0.2, name="Barrel"),
        group("Crates", grid("Crate", "Block", 2.9, -3.0, 1, 2, 1, level=-0.2)),
    ]))
    # the smugglers' stacks: crates piled high, a keg of powder between each pair; the gems ride
    # on top.
    stacks = []
    for i, (x, z) in enumerate(((-1.4, -1.8), (1.4, -1.8), (-1.4, 1.8), (1.4, 1.8))):
        stacks += grid(f"S{i + 1}_", "Block", x, z, 2, 2, 5, colour="#9c6b3c" if i % 2 else "#b5834f")
    s.append(("Smugglers' Den", 2, [
        ground(deck("Pier", 0, 0, 6.6, 7.0)),
        group("Stacks", stacks),
        charge("KegA", 0, -1.8), charge("KegB", 0, 1.8),
        on_ground("Gems_Diamond", -1.4, -1.8, level=2.52, name="DiamondA"),
        on_ground("Gems_Heart", 1.4, -1.8, level=2.52, name="HeartA"),
        on_ground("Gems_Diamond", -1.4, 1.8, level=2.52, name="DiamondB"),
        on_ground("Gems_Heart", 1.4, 1.8, level=2.52, name="HeartB"),
        on_ground("Pirate_Pirate02", 2.7, 0, name="Captain", purpose="Stay"),
    ]))
    # the fortress: stone walls with cannons on the corners and the crew on the walls; the
    # treasure in the keep must stay.
    walls = (grid("WallS", "Brick", 0, -3.0, 6, 1, 2, colour="#8a8d91") +
             grid("WallN", "Brick", 0, 3.0, 6, 1, 2, colour="#8a8d91") +
             grid("WallW", "Brick", -3.0, 0, 1, 5, 2, colour="#7d8085", rot=(0, 90, 0)) +
             grid("WallE", "Brick", 3.0, 0, 1, 5, 2, colour="#7d8085", rot=(0, 90, 0)))
    s.append(("Pirate Fortress", 3, [
        ground(rock("Island", 0, 0, 7.2, 7.2)),
        group("Walls", walls),
        group("Keep", grid("K", "Block", 0, 0, 2, 2, 3, colour="#6e6e6e")),
        on_ground("Target_Chest", 0, 0, level=1.5, name="Treasure", purpose="Stay"),
        *[charge(f"Cannon{i + 1}", x, z, level=1.0) for i, (x, z) in
          enumerate(((-2.6, -3.0), (2.6, 3.0), (2.6, -3.0), (-2.6, 3.0)))],
        on_ground("Pirate_Pirate01", -1.2, -3.0, level=1.0, name="PirateA"),
        on_ground("Pirate_Pirate01", -3.0, -1.3, level=1.0, name="PirateB"),
        on_ground("Pirate_Pirate01", 1.2, 3.0, level=1.0, name="PirateC"),
        on_ground("Pirate_Pirate01", 3.0, 1.3, level=1.0, name="PirateD"),
    ]))
    return in_order(s, ["Falling Floor", "Gem Rock", "Smugglers' Den", "Lighthouse", "Powder Pad", "Treasure Rafts",
                        "Timed Fuse", "Shipwreck", "Pirate Cove", "Pirate Fortress"])


def in_order(stages_made, names):
    """The stages in the order of play given by their names (the order of difficulty, as measured)."""
    by_name = {stage[0]: stage for stage in stages_made}
    assert sorted(by_name) == sorted(names), sorted(set(by_name) ^ set(names))
    return [by_name[name] for name in names]


def set_below(node, component, **values):
    """Sets stored values on every component of that type in the tree."""
    for comp in node.get("components", []):
        if comp["type"] == component:
            comp.update(values)
    for child in node.get("children", []):
        set_below(child, component, **values)
    return node


def world3():
    """Winter Town: snow and ice, houses of floors and the biggest structures."""
    s = []
    snow_block = "#eef4f8"
    # presents round a tree that must stay up.
    s.append(("Christmas Eve", 4, [
        ground(slab("Snow", 0, 0, 6.6, 6.6, SNOW)),
        on_ground("Christmas_ChristmasTree_V1_03", 0, 0.6, name="Tree", purpose="Stay"),
        group("Snowdrift", grid("DriftA", "Block", -1.6, -1.4, 2, 1, 1, colour=snow_block) +
              grid("DriftB", "Block", 1.6, -1.4, 2, 1, 1, colour=snow_block)),
        on_ground("Christmas_PresentBox_Color_09", -2.6, -2.4, name="PresentA"),
        on_ground("Christmas_PresentBox_Color_30", 2.6, -2.4, name="PresentB"),
        on_ground("Christmas_ChristmasBall_02", -2.7, 0.4, name="BallRed"),
        on_ground("Christmas_ChristmasBall_06", 2.7, 0.4, name="BallPurple"),
        on_ground("Christmas_ChristmasCandy_04", 0, -2.8, name="Candy"),
    ]))
    # houses of floors with a roof of their own (groups in groups); the street light stays.
    houses = [set_below(on_ground("Grouped_Building_House_01", x, z, name=f"House{i + 1}"),
                        "StageObjectSplitGroup", clickTimes=0)
              for i, (x, z) in enumerate(((-2.2, 1.8), (2.2, -1.8)))]
    s.append(("Falling Floors", 2, [
        ground(slab("Snow", 0, 0, 7, 7, SNOW)),
        *houses,
        on_ground("Building_Light_01", 0, 0, name="Light", purpose="Stay"),
        on_ground("Building_Trash_01", 2.8, 2.6, name="Trash"),
        on_ground("Building_Car", -2.4, -2.6, name="Car"),
    ]))
    # ice floes: a present on each, two chains of charges.
    floes, loot = [], []
    spots = ((-2.8, -2.6), (-0.6, -2.9), (1.8, -2.2), (2.8, 0.4), (0.9, 2.0), (-1.5, 2.8), (-2.9, 1.4))
    for i, (x, z) in enumerate(spots):
        floes.append(slab(f"Floe{i + 1}", x, z, 1.7, 1.7, ICE, top=0.7, depth=0.6))
        loot.append(charge(f"Charge{i + 1}", x - 0.4, z, level=-0.3))
        kind_name = ("Christmas_PresentBox_Color_09", "Christmas_PresentBox_Color_30", "Christmas_ChristmasBall_02")[i % 3]
        loot.append(on_ground(kind_name, x + 0.35, z, level=-0.3, name=f"Gift{i + 1}"))
    # No fourth floe: the two chains stay out of each other's reach.
    del floes[3]
    del loot[6:8]
    s.append(("Ice Floes", 3, [ground(*floes)] + loot))
    # a snow fort: a wall of snow blocks, the presents behind it, the snowmen's charges in front.
    wall = grid("Wall", "Block", 0, 0.2, 12, 2, 3, colour=snow_block)
    s.append(("Snow Fort", 2, [
        ground(slab("Snow", 0, 0, 7, 7, SNOW)),
        group("Fort", wall),
        charge("ChargeA", -2.0, -0.8), charge("ChargeB", 2.0, -0.8),
        *[on_ground(("Christmas_PresentBox_Color_09", "Christmas_PresentBox_Color_30")[i % 2], x, 1.6,
                    name=f"Present{i + 1}") for i, x in enumerate((-2.6, -1.0, 1.0, 2.6))],
        on_ground("Christmas_ChristmasTree_V1_03", 0, -2.4, name="Tree", purpose="Stay"),
    ]))
    # the toy workshop: toys on two stacks of crates, each stack with its keg of powder; the
    # workshop between them must stay.
    stacks = (grid("StackA", "Block", -2.4, 0.4, 2, 3, 4, colour="#c9a36b") +
              grid("StackB", "Block", 2.4, 0.4, 2, 3, 4, colour="#b58a55"))
    toys = []
    for i, x in enumerate((-2.4, 2.4)):
        for j, z in enumerate((-0.1, 0.9)):
            toys.append(on_ground(("Christmas_ChristmasBall_02", "Christmas_PresentBox_Color_30",
                                   "Geometry_Sphere", "Christmas_ChristmasBall_06")[i * 2 + j], x, z, level=2.02,
                                  name=f"Toy{i + 1}_{j + 1}"))
    s.append(("Toy Workshop", 2, [
        ground(slab("SnowWest", -2.4, 0, 3.0, 6.4, SNOW), slab("SnowEast", 2.4, 0, 3.0, 6.4, SNOW)),
        group("Stacks", stacks),
        charge("KegA", -3.5, 0.4), charge("KegB", 3.5, 0.4),
        *toys,
        on_ground("Building_House_01", -2.4, -2.1, name="WorkshopA", purpose="Stay"),
        on_ground("Building_House_01", 2.4, 2.3, name="WorkshopB", purpose="Stay"),
    ]))
    # the clock tower stands on four legs and must fall towards the sea, not onto the houses;
    # the bell rides on top.
    legs = [on_ground("Post", 0.9 + sx * 0.8, 0.9 + sz * 0.8, name=f"Leg{i + 1}")
            for i, (sx, sz) in enumerate(((1, 1), (1, -1), (-1, 1), (-1, -1)))]
    tower = legs + [on_ground("Floor", 0.9, 0.9, level=1.0, name="Base")] + \
        grid("Stone", "Block", 0.9, 0.9, 2, 2, 7, level=1.2, colour="#c8c2b8")
    s.append(("Clock Tower", 2, [
        ground(slab("Square", -0.4, -0.4, 6.4, 6.4, SNOW)),
        group("Tower", tower),
        on_ground("Christmas_PresentBox_Color_30", 0.9, 0.9, level=4.72, name="Bell"),
        on_ground("Building_House_01", -2.2, 1.2, name="HouseA", purpose="Stay"),
        on_ground("Building_House_01", 1.0, -2.2, name="HouseB", purpose="Stay"),
        on_ground("Christmas_PresentBox_Color_09", -2.9, -2.9, name="Present"),
        group("Crates", grid("Crate", "Block", -2.0, -2.2, 1, 2, 2, colour=snow_block)),
        group("Walls", grid("WallW", "Block", -3.3, 0.4, 1, 6, 2, colour=snow_block) +
              grid("WallS", "Block", -0.6, -3.3, 6, 1, 2, colour=snow_block)),
    ]))
    # the frozen harbour: two tall stacks of cargo on the quay with the prizes on top, a keg in
    # front of each; the harbour master between them must stay.
    cargo = (grid("CargoW", "Block", -2.5, 1.9, 3, 3, 6, colour="#8fb3c9") +
             grid("CargoE", "Block", 2.5, 1.9, 3, 3, 6, colour="#c98f8f"))
    s.append(("Frozen Harbour", 2, [
        ground(slab("Quay", 0, 0.4, 7.4, 6.0, SNOW), deck("Jetty", -1.2, -3.2, 2.2, 1.4)),
        group("Cargo", cargo),
        charge("KegA", -2.5, 0.6), charge("KegB", 2.5, 0.6),
        on_ground("Target_Chest", -2.5, 1.9, level=3.02, name="ChestW", mass=1.0),
        on_ground("Gems_Diamond", 2.5, 1.9, level=3.02, name="Diamond"),
        on_ground("Gems_Heart", -2.5, 1.2, level=3.02, name="Heart"),
        on_ground("Pirate_Pirate02", 0, 2.2, name="Master", purpose="Stay"),
        on_ground("Building_Trash_01", 0.4, -1.8, name="Barrel"),
    ]))
    # the ice bridge: carts on a bridge of boards over the water between two banks; the posts in
    # the middle carry it.
    bridge = []
    for i in range(6):
        x = -2.5 + i * 1.0
        bridge.append(on_ground("Post", x, -0.6, level=-0.5, name=f"PostS{i + 1}"))
        bridge.append(on_ground("Post", x, 0.6, level=-0.5, name=f"PostN{i + 1}"))
    for i in range(6):
        bridge.append(recolour(on_ground("Plank", -2.5 + i * 1.0, 0, level=0.5, rot=(0, 90, 0),
                                         name=f"Board{i + 1}"), "#9bb7c7"))
    stumps = [rock(f"Stump{i + 1}{side}", -2.5 + i * 1.0, z, 0.5, 0.5, top=0.5, colour=ICE)
              for i in range(6) for side, z in (("S", -0.6), ("N", 0.6))]
    s.append(("Ice Bridge", 3, [
        ground(slab("BankWest", -3.6, 0, 1.2, 6.0, SNOW, top=GROUND + 0.5),
               slab("BankEast", 3.6, 0, 1.2, 6.0, SNOW, top=GROUND + 0.5), *stumps),
        group("Bridge", bridge),
        *[on_ground("Building_Car", x, 0, level=0.7, name=f"Cart{i + 1}", mass=0.8)
          for i, x in enumerate((-1.8, 0.2, 2.0))],
        group("Towers", grid("TowerW", "Block", -3.6, -2.0, 2, 2, 6, level=0.5, colour=snow_block) +
              grid("TowerE", "Block", 3.6, 2.0, 2, 2, 6, level=0.5, colour=snow_block)),
        on_ground("Christmas_ChristmasBall_02", -3.6, -2.0, level=3.52, name="LampW"),
        on_ground("Christmas_ChristmasBall_06", 3.6, 2.0, level=3.52, name="LampE"),
        on_ground("Pirate_Pirate02", -3.6, 1.6, level=0.5, name="KeeperW", purpose="Stay"),
        on_ground("Pirate_Pirate02", 3.6, -1.6, level=0.5, name="KeeperE", purpose="Stay"),
    ]))
    # the gingerbread castle: walls and four towers, candy on every tower, a keg under each.
    castle = (grid("WallS", "Brick", 0, -2.6, 4, 1, 2, colour="#b5651d") +
              grid("WallN", "Brick", 0, 2.6, 4, 1, 2, colour="#b5651d") +
              grid("WallW", "Brick", -2.6, 0, 1, 4, 2, colour="#a0522d", rot=(0, 90, 0)) +
              grid("WallE", "Brick", 2.6, 0, 1, 4, 2, colour="#a0522d", rot=(0, 90, 0)))
    corners = ((-2.6, -2.6), (2.6, -2.6), (-2.6, 2.6), (2.6, 2.6))
    for i, (x, z) in enumerate(corners):
        castle += grid(f"Tower{i + 1}_", "Block", x, z, 2, 2, 6, colour="#d2a679")
    s.append(("Gingerbread Castle", 2, [
        ground(slab("Snow", 0, 0, 7.4, 7.4, SNOW)),
        group("Castle", castle),
        *[on_ground("Christmas_ChristmasCandy_04", x, z, level=3.02, name=f"Candy{i + 1}")
          for i, (x, z) in enumerate((corners[0], corners[3]))],
        *[charge(f"Keg{i + 1}", x * 0.6, z * 0.6) for i, (x, z) in enumerate((corners[0], corners[3]))],
        on_ground("Christmas_ChristmasTree_V1_03", 0, 0.4, name="Tree", purpose="Stay"),
    ]))
    # everything at once: towers of presents, groups, a chain, the house that stays, a knight.
    towers = []
    for i, (x, z) in enumerate(((-2.6, -2.4), (2.6, -2.4), (-2.6, 2.4), (2.6, 2.4))):
        towers += grid(f"T{i + 1}_", "Block", x, z, 3, 3, 5, colour=("#f1f5f9", "#dfe9f0")[i % 2])
    s.append(("Grand Finale", 3, [
        ground(slab("Snow", 0, 0, 7.6, 7.6, SNOW)),
        group("Towers", towers),
        *[on_ground(("Christmas_PresentBox_Color_09", "Christmas_PresentBox_Color_30")[i % 2], x, z, level=2.52,
                    name=f"Present{i + 1}") for i, (x, z) in
          enumerate(((-2.6, -2.4), (2.6, -2.4), (-2.6, 2.4), (2.6, 2.4)))],
        on_ground("Building_House_01", 0, 0, name="House", purpose="Stay"),
        on_ground("Grouped_Hamburger_Hamburger", 0, -2.9, name="Burger", settings={"clickTimes": 1}),
        on_ground("Grouped_Cube_Dog", 0, 2.9, name="CubeDog"),
        charge("ChargeA", -1.2, -2.0), charge("ChargeB", 1.2, 2.0),
    ]))
    return in_order(s, ["Ice Floes", "Falling Floors", "Toy Workshop", "Christmas Eve", "Ice Bridge", "Clock Tower",
                        "Gingerbread Castle", "Snow Fort", "Frozen Harbour", "Grand Finale"])


def stages():
    return world1() + world2() + world3()


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")


def main():
    os.makedirs(os.path.join(ROOT, "meshes"), exist_ok=True)
    for name, build in MESHES.items():
        write(os.path.join(ROOT, "meshes", f"{name}.mesh"), build())
    define_kinds()
    define_materials()
    used = set()
    stage_list = []
    for number, (title, tnt_limit, objects) in enumerate(stages(), start=1):
        root_name = f"Stage{number:02d}"
        node = {"name": root_name, "components": [{"type": "StageController", "stageName": title}],
                "children": objects}
        finalise(node, f"#/{root_name}")
        used_types(node, used)
        write(os.path.join(ROOT, "stages", f"stage{number:02d}.json"), node)
        stage_list.append({"stageController": f"stages/stage{number:02d}.json", "tntLimit": tnt_limit})

    table = []
    for type_name in sorted(used, key=lambda t: list(KINDS).index(t) if t in KINDS else 0):
        k = KINDS[type_name]
        tree = copy.deepcopy(k.tree)
        finalise(tree, f"#/{tree['name']}")
        write(os.path.join(ROOT, "objects", f"{type_name}.json"), tree)
        table.append({"type": type_name, "objectTemplate": f"objects/{type_name}.json",
                      "icon": f"icons/{type_name}.png"})
    write(os.path.join(ROOT, "settings", "stage_setting.json"),
          {"type": "StageSetting", "name": "Stages", "data": stage_list})
    write(os.path.join(ROOT, "settings", "stage_object_type_setting.json"),
          {"type": "StageObjectTypeSetting", "name": "StageObjectTypes", "data": table})
    print(f"{len(stage_list)} stages, {len(table)} object types")


if __name__ == "__main__":
    main()
