#!/usr/bin/env python3
"""Differential layout tester: random node trees laid out by layout_probe and by headless
Chromium (one browser start per batch), every disagreeing node reported.

  layout_fuzz.py run --seed S --count N [generator options]
  layout_fuzz.py minimise --seed S --index I --name NAME [generator options]
  layout_fuzz.py record            # re-record the fixed random run's browser boxes
  layout_fuzz.py check             # the fixed random run against its recorded boxes

Tree I of seed S depends only on (S, I) and the generator options, so a reported tree can
be regenerated and minimised later. Boxes agree within 0.5 px, text boxes within 1 px.
"""
import argparse
import base64
import html
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
LAYOUT_DIR = os.path.join(TOP, "engine", "tests", "layout")
FIXED_RUN = os.path.join(LAYOUT_DIR, "random", "random-run.jsonl")
FONTS = ["assets/fonts/Outfit-Regular.ttf", "assets/fonts/Outfit-Bold.ttf"]
WORDS = ["a", "go", "Play", "score", "Wordwheel", "family", "best time", "12:04", "Ok",
         "Leaderboard", "x", "longestwordhere", "three words here", "7"]
VIEWPORT = (430, 880)

# The fixed run ./test checks: (seed, count, generator options). Any other seed is for
# the long run.
FIXED_SEEDS = [(1, 40, {}), (2, 40, {"mix": "column-text"}), (3, 40, {"mix": "grid-cells"}),
               (4, 40, {"mix": "overlays"})]


# ---------------------------------------------------------------- the generator

class Gen:
    def __init__(self, rnd, opts):
        self.r = rnd
        self.o = opts
        self.nodes = 0

    def chance(self, p):
        return self.r.random() < p

    def pick(self, xs):
        return self.r.choice(xs)

    def length(self, allow_pct=True, allow_auto=True, lo=0, hi=200):
        k = self.r.random()
        if allow_auto and k < 0.15:
            return "auto"
        if allow_pct and k < 0.4:
            return self.pick(["0%", "10%", "25%", "33.3%", "50%", "75%", "100%", "120%"])
        if k < 0.45:
            return "0"
        v = self.r.randint(lo, hi)
        if self.chance(0.2):
            v += self.pick([0.25, 0.5])
        return f"{v}px"

    def small(self, neg=False):
        v = self.pick([0, 1, 2, 4, 5, 8, 10, 12, 16, 24])
        if neg and self.chance(0.25):
            v = -v
        return f"{v}px" if v else "0"

    def track(self):
        k = self.r.random()
        if k < 0.3:
            return self.pick(["1fr", "2fr", "0.5fr", "1fr"])
        if k < 0.5:
            return f"{self.r.randint(10, 150)}px"
        if k < 0.6:
            return self.pick(["10%", "25%", "50%"])
        if k < 0.75:
            return "auto"
        if k < 0.85:
            return self.pick(["min-content", "max-content"])
        return f"minmax({self.r.randint(0, 80)}px, {self.pick(['1fr', 'auto', '120px'])})"

    def tracks(self):
        if self.chance(0.2):
            return f"repeat({self.r.randint(1, 4)}, {self.track()})"
        return " ".join(self.track() for _ in range(self.r.randint(1, 4)))

    def text(self, style):
        words = " ".join(self.pick(WORDS) for _ in range(self.r.randint(1, 4)))
        node = {"text": words, "font": self.pick(FONTS),
                "font-size": self.pick([10, 12, 14, 16, 18, 20, 24, 28, 34])}
        if self.chance(0.1):
            style["white-space"] = "nowrap"
        elif self.chance(0.1):
            style["word-break"] = "break-all"
        if self.chance(0.15):
            style["line-height"] = self.pick(["1", "1.5", "20px"])
        return node

    def container(self, style, parent_display):
        style["display"] = "grid" if self.chance(self.o["grid"]) else "flex"
        if style["display"] == "flex":
            if self.chance(0.6):
                style["flex-direction"] = self.pick(["row", "column", "row-reverse",
                                                     "column-reverse", "column"])
            if self.chance(self.o["wrap"]):
                style["flex-wrap"] = self.pick(["wrap", "wrap", "wrap-reverse"])
            if self.chance(0.4):
                style["justify-content"] = self.pick(
                    ["flex-start", "flex-end", "center", "space-between", "space-around",
                     "space-evenly", "start", "end"])
            if self.chance(0.4):
                style["align-content"] = self.pick(
                    ["flex-start", "flex-end", "center", "space-between", "space-around",
                     "stretch", "space-evenly"])
        else:
            if self.chance(0.8):
                style["grid-template-columns"] = self.tracks()
            if self.chance(0.5):
                style["grid-template-rows"] = self.tracks()
            if self.chance(0.2):
                style["grid-auto-rows"] = self.track()
            if self.chance(0.15):
                style["grid-auto-flow"] = "column"
                if self.chance(0.5):
                    style["grid-auto-columns"] = self.track()
            if self.chance(0.3):
                style["justify-items"] = self.pick(["start", "end", "center", "stretch"])
            if self.chance(0.3):
                style["justify-content"] = self.pick(["start", "end", "center",
                                                      "space-between", "stretch"])
            if self.chance(0.3):
                style["align-content"] = self.pick(["start", "end", "center", "space-around",
                                                    "stretch"])
        if self.chance(0.4):
            style["align-items"] = self.pick(["flex-start", "flex-end", "center", "stretch",
                                              "start", "end", "baseline"])
        if self.chance(0.35):
            style["gap"] = self.small() if self.chance(0.7) else f"{self.small()} {self.small()}"

    def node(self, depth, parent_display):
        self.nodes += 1
        style = {}
        leaf = depth >= self.o["depth"] or self.nodes >= self.o["nodes"]
        node = {}
        if leaf and self.chance(self.o["text"]):
            node = self.text(style)
        elif not leaf:
            self.container(style, parent_display)
        # Sizes.
        if self.chance(0.5):
            style["width"] = self.length()
        if self.chance(0.45):
            style["height"] = self.length()
        if self.chance(0.15):
            style["min-width"] = self.length(allow_auto=False, hi=120)
        if self.chance(0.15):
            style["min-height"] = self.length(allow_auto=False, hi=120)
        if self.chance(0.15):
            style["max-width"] = self.pick(["none", self.length(allow_auto=False)])
        if self.chance(0.15):
            style["max-height"] = self.pick(["none", self.length(allow_auto=False)])
        if self.chance(self.o["aspect"]):
            style["aspect-ratio"] = self.pick(["1", "2", "0.5", "16 / 9", "3 / 4"])
        # Box edges.
        if self.chance(0.3):
            style["padding"] = " ".join(self.small() for _ in range(self.r.randint(1, 4)))
        if self.chance(0.25):
            style["border-width"] = " ".join(self.small() for _ in range(self.r.randint(1, 4)))
        if self.chance(0.3):
            style["margin"] = " ".join(self.small(neg=True) for _ in range(self.r.randint(1, 4)))
        if self.chance(0.05):
            style["margin-" + self.pick(["left", "right", "top", "bottom"])] = "auto"
        # As an item of its parent.
        if parent_display == "flex":
            if self.chance(0.35):
                style["flex-grow"] = self.pick(["0", "1", "2", "0.5", "0.3"])
            if self.chance(0.3):
                style["flex-shrink"] = self.pick(["0", "1", "3", "0.5"])
            if self.chance(0.3):
                style["flex-basis"] = self.length(hi=150)
            if self.chance(0.2):
                style["align-self"] = self.pick(["flex-start", "flex-end", "center", "stretch",
                                                 "baseline", "auto"])
        elif parent_display == "grid":
            if self.chance(0.25):
                style["grid-column"] = self.pick(["1", "2", "span 2", "1 / 3", "2 / span 2"])
            if self.chance(0.2):
                style["grid-row"] = self.pick(["1", "2", "span 2", "1 / 3"])
            if self.chance(0.2):
                style["justify-self"] = self.pick(["start", "end", "center", "stretch"])
            if self.chance(0.2):
                style["align-self"] = self.pick(["start", "end", "center", "stretch"])
        if parent_display and self.chance(self.o["relative"]):
            # A relatively positioned box moved by its insets.
            for side in self.r.sample(["top", "left", "right", "bottom"], self.r.randint(1, 2)):
                style[side] = self.pick([self.small(neg=True), "10%", "-25%"])
        elif parent_display and self.chance(self.o["abs"]):
            style["position"] = "absolute"
            for side in ["top", "left", "right", "bottom"]:
                if self.chance(0.4):
                    style[side] = self.length(allow_auto=False, hi=120) if not self.chance(0.2) \
                        else f"-{self.r.randint(1, 30)}px"
        if style:
            node["style"] = style
        if "text" not in node and not leaf:
            kids = [self.node(depth + 1, style["display"])
                    for _ in range(self.r.randint(0, self.o["children"]))
                    if self.nodes < self.o["nodes"]]
            if kids:
                node["children"] = kids
        return node

    def tree(self):
        root = self.node(1, None)
        style = root.setdefault("style", {})
        if "text" in root:
            return root
        if self.chance(0.7):
            style["width"] = "100%"
            style["height"] = "100%" if self.chance(0.6) else style.get("height", "auto")
        return root


MIXES = {
    "": {},
    "column-text": {"grid": 0.1, "text": 0.8, "depth": 6, "children": 4, "abs": 0.02},
    "grid-cells": {"grid": 0.7, "text": 0.5, "children": 6},
    "overlays": {"abs": 0.35, "text": 0.4},
}


def options(args_or_dict):
    o = {"depth": 4, "children": 4, "nodes": 30, "grid": 0.35, "text": 0.35, "abs": 0.1,
         "wrap": 0.3, "aspect": 0.08, "relative": 0.06}
    d = args_or_dict if isinstance(args_or_dict, dict) else vars(args_or_dict)
    o.update(MIXES[d.get("mix") or ""])
    for k in list(o):
        if d.get(k) is not None:
            o[k] = d[k]
    return o


def make_tree(seed, index, opts):
    return Gen(random.Random(f"{seed}/{index}"), opts).tree()


# ---------------------------------------------------------------- the two layouts

def probe_binary():
    build = os.environ.get("VG_BUILD_DIR", os.path.join(TOP, "build"))
    return os.path.join(build, "engine", "layout_probe")


def probe_boxes(trees, probe):
    out = []
    with tempfile.TemporaryDirectory(prefix="vg-layout-fuzz-") as d:
        for i, t in enumerate(trees):
            p = os.path.join(d, f"{i}.json")
            with open(p, "w") as f:
                json.dump(t, f)
            r = subprocess.run([probe, "--viewport", f"{VIEWPORT[0]}x{VIEWPORT[1]}", p],
                               cwd=TOP, capture_output=True, text=True)
            if r.returncode != 0:
                raise SystemExit(f"layout_probe failed on a tree: {r.stderr}\n{json.dumps(t)}")
            out.append([[b["x"], b["y"], b["w"], b["h"]] for b in json.loads(r.stdout)])
    return out


def node_html(node, fonts, out, flags):
    # As the corpus page writes a node: a div, its CSS in the style attribute.
    style = ""
    text = "text" in node
    flags.append(text)
    if text:
        style += "display:block;"
    for k, v in node.get("style", {}).items():
        if k.startswith("overflow"):
            v = v.replace("scroll", "hidden")
        style += f"{k}:{v};"
    if text:
        font = node["font"]
        if font not in fonts:
            with open(os.path.join(TOP, font), "rb") as f:
                fonts[font] = (f"F{len(fonts)}", base64.b64encode(f.read()).decode())
        size = node["font-size"]
        size = f"{size}px" if isinstance(size, (int, float)) else size
        pre = f"font-family:{fonts[font][0]};font-size:{size};"
        if "line-height" not in node.get("style", {}):
            pre += "line-height:1.2;"
        if "\n" in node["text"]:
            pre += "white-space:pre-line;"
        style = pre + style
    out.append(f'<div style="{html.escape(style)}">')
    if text:
        out.append(html.escape(node["text"]))
    for c in node.get("children", []):
        node_html(c, fonts, out, flags)
    out.append("</div>")


def chromium():
    for c in ["/usr/bin/chromium", "/usr/bin/chromium-browser"]:
        if os.path.exists(c):
            return c
    raise SystemExit("chromium is not installed (tools/setup/install-deps)")


def browser_boxes(trees):
    fonts = {}
    body = []
    for t in trees:
        body.append('<div class=vp>')
        node_html(t, fonts, body, [])
        body.append("</div>")
    css = "".join(f"@font-face{{font-family:{fam};src:url(data:font/ttf;base64,{b64})}}"
                  for fam, b64 in fonts.values())
    w, h = VIEWPORT
    inner = (
        "<!doctype html><html><head><meta charset=utf-8><style>" + css +
        "html,body{margin:0;padding:0;overflow:hidden}"
        # Every tree at the page's origin: boxes far down a long page come back through
        # single floats, a sixteenth of a pixel off at a thousand trees.
        f".vp{{display:flex;position:absolute;left:0;top:0;width:{w}px;height:{h}px}}"
        ".vp div{display:flex;position:relative;box-sizing:border-box;border:0 solid transparent;"
        "margin:0;padding:0;min-width:auto;min-height:auto}"
        "</style></head><body>" + "".join(body) +
        "<script>document.body.offsetHeight;"
        "Promise.all([...document.fonts].map(f=>f.load())).then(()=>document.fonts.ready)"
        ".then(()=>{const all=[];"
        "for(const vp of document.querySelectorAll('.vp')){const o=vp.getBoundingClientRect();"
        "const boxes=[];for(const d of vp.querySelectorAll('div')){const "
        "r=d.getBoundingClientRect();"
        "if(!d.getClientRects().length){boxes.push([0,0,0,0]);continue;}"
        "boxes.push([r.x-o.x,r.y-o.y,r.width,r.height]);}all.push(boxes);}"
        "parent.document.getElementById('out').textContent=JSON.stringify(all);});"
        "</script></body></html>")
    page = ("<!doctype html><html><body style=margin:0><iframe "
            f'style="border:0;width:{w}px;height:{h}px" srcdoc="' + html.escape(inner) +
            '"></iframe><pre id=out></pre></body></html>')
    d = tempfile.mkdtemp(prefix="vg-layout-fuzz-")
    try:
        p = os.path.join(d, "trees.html")
        with open(p, "w") as f:
            f.write(page)
        cmd = [chromium(), "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--disable-dev-shm-usage", f"--window-size={w},{h}",
               "--virtual-time-budget=20000", f"--user-data-dir={d}/profile"]
        if os.geteuid() == 0:
            cmd.append("--no-sandbox")
        dom = subprocess.run(cmd + ["--dump-dom", "file://" + p], capture_output=True,
                             text=True).stdout
    finally:
        shutil.rmtree(d, ignore_errors=True)
    a = dom.find('<pre id="out">')
    b = dom.find("</pre>", a)
    if a < 0 or b < 0:
        raise SystemExit("no result from the browser")
    boxes = json.loads(html.unescape(dom[a + 14:b]))
    if len(boxes) != len(trees):
        raise SystemExit("the browser gave no boxes for some trees")
    return boxes


def text_flags(node, out):
    out.append("text" in node)
    for c in node.get("children", []):
        text_flags(c, out)
    return out


def disagreements(tree, ours, theirs):
    """(node index, ours, browser) for every node off by more than the tolerance."""
    flags = text_flags(tree, [])
    if len(ours) != len(theirs):
        return [(-1, len(ours), len(theirs))]
    bad = []
    for n, (o, t) in enumerate(zip(ours, theirs)):
        tol = 1.0 if flags[n] else 0.5
        if any(abs(a - b) > tol for a, b in zip(o, t)):
            bad.append((n, o, t))
    return bad


def fmt_box(b):
    return "(" + " ".join(f"{v:.2f}" for v in b) + ")"


# ---------------------------------------------------------------- the minimiser

def all_subtrees(node, path=()):
    yield path, node
    for i, c in enumerate(node.get("children", [])):
        yield from all_subtrees(c, path + (i,))


def at(tree, path):
    for i in path:
        tree = tree["children"][i]
    return tree


def candidates(tree):
    """Smaller trees: each node removed, each child hoisted over its parent, each property
    removed, each length rounded."""
    for path, node in list(all_subtrees(tree)):
        if path:
            t = json.loads(json.dumps(tree))
            parent = at(t, path[:-1])
            del parent["children"][path[-1]]
            if not parent["children"]:
                del parent["children"]
            yield t
    for path, node in list(all_subtrees(tree)):
        for k in list(node.get("style", {})):
            t = json.loads(json.dumps(tree))
            n = at(t, path)
            del n["style"][k]
            if not n["style"]:
                del n["style"]
            yield t
        if "text" in node and " " in node["text"]:
            t = json.loads(json.dumps(tree))
            at(t, path)["text"] = node["text"].rsplit(" ", 1)[0]
            yield t


def minimise(tree, probe):
    while True:
        cands = list(candidates(tree))
        if not cands:
            return tree
        ours = probe_boxes(cands, probe)
        theirs = browser_boxes(cands)
        for c, o, t in zip(cands, ours, theirs):
            if disagreements(c, o, t):
                tree = c
                break
        else:
            return tree


# ---------------------------------------------------------------- commands

def report(trees, ours, theirs, labels):
    failing = 0
    for tree, o, t, label in zip(trees, ours, theirs, labels):
        bad = disagreements(tree, o, t)
        if not bad:
            continue
        failing += 1
        print(f"{label}: {len(bad)} nodes disagree")
        for n, a, b in bad[:8]:
            if n < 0:
                print(f"  {a} boxes, browser {b}")
            else:
                print(f"  node {n}: ours {fmt_box(a)} browser {fmt_box(b)}")
    return failing


def cmd_run(args):
    opts = options(args)
    trees = [make_tree(args.seed, i, opts) for i in range(args.count)]
    ours = probe_boxes(trees, args.probe)
    theirs = browser_boxes(trees)
    labels = [f"seed {args.seed} tree {i}" for i in range(args.count)]
    failing = report(trees, ours, theirs, labels)
    print(f"{args.count - failing} of {args.count} trees agree (seed {args.seed})")
    return 1 if failing else 0


def cmd_minimise(args):
    tree = make_tree(args.seed, args.index, options(args))
    if not disagreements(tree, probe_boxes([tree], args.probe)[0], browser_boxes([tree])[0]):
        print("that tree agrees")
        return 1
    small = minimise(tree, args.probe)
    out = os.path.join(LAYOUT_DIR, args.name + ".json")
    with open(out, "w") as f:
        json.dump(small, f, indent=1)
        f.write("\n")
    print(json.dumps(small))
    print(f"wrote {out}; record its boxes with tools/setup/refresh-layout-boxes")
    return 0


def fixed_trees():
    out = []
    for seed, count, mix in FIXED_SEEDS:
        opts = options(mix)
        out += [(seed, i, mix, make_tree(seed, i, opts)) for i in range(count)]
    return out


def cmd_record(args):
    # Each tree is recorded with whether the engine agrees with the browser on it now:
    # the check holds the engine to every tree it agreed on, and lists the others.
    run = fixed_trees()
    trees = [t for *_, t in run]
    theirs = browser_boxes(trees)
    ours = probe_boxes(trees, args.probe)
    version = subprocess.run([chromium(), "--version"], capture_output=True,
                             text=True).stdout.strip()
    os.makedirs(os.path.dirname(FIXED_RUN), exist_ok=True)
    agree = 0
    with open(FIXED_RUN, "w") as f:
        f.write(json.dumps({"browser": version}) + "\n")
        for (seed, i, mix, tree), o, boxes in zip(run, ours, theirs):
            ok = not disagreements(tree, o, boxes)
            agree += ok
            f.write(json.dumps({"seed": seed, "index": i, "mix": mix.get("mix", ""),
                                "agrees": ok, "tree": tree, "boxes": boxes}) + "\n")
    print(f"random run: {len(run)} trees recorded from {version}, {agree} agree")
    return 0


def cmd_check(args):
    recs = []
    with open(FIXED_RUN) as f:
        for line in f:
            j = json.loads(line)
            if "tree" in j:
                recs.append(j)
    run = fixed_trees()
    if [t for *_, t in run] != [r["tree"] for r in recs]:
        print("the generator no longer makes the recorded trees: run layout_fuzz.py record")
        return 1
    trees = [r["tree"] for r in recs]
    ours = probe_boxes(trees, args.probe)
    held = [(t, o, r) for t, o, r in zip(trees, ours, recs) if r["agrees"]]
    failing = report([t for t, _, _ in held], [o for _, o, _ in held],
                     [r["boxes"] for _, _, r in held],
                     [f"seed {r['seed']} tree {r['index']}" for _, _, r in held])
    fixed = [r for t, o, r in zip(trees, ours, recs)
             if not r["agrees"] and not disagreements(t, o, r["boxes"])]
    known = len(recs) - len(held)
    print(f"{len(held) - failing} of {len(held)} random trees the engine agreed on still agree; "
          f"{known} known to disagree, {len(fixed)} of which agree now"
          + (" (run layout_fuzz.py record to hold them)" if fixed else ""))
    return 1 if failing else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--probe", default=probe_binary())
    sub = ap.add_subparsers(dest="cmd", required=True)
    for name in ["run", "minimise"]:
        s = sub.add_parser(name)
        s.add_argument("--seed", type=int, required=True)
        if name == "run":
            s.add_argument("--count", type=int, default=100)
        else:
            s.add_argument("--index", type=int, required=True)
            s.add_argument("--name", required=True)
        s.add_argument("--mix", choices=[m for m in MIXES if m], help="a screen-shaped mix")
        s.add_argument("--depth", type=int, help="nesting depth (4)")
        s.add_argument("--children", type=int, help="most children of a node (4)")
        s.add_argument("--nodes", type=int, help="most nodes in a tree (30)")
        for k in ["grid", "text", "abs", "relative", "wrap", "aspect"]:
            s.add_argument("--" + k, type=float, help=f"share of {k} nodes, 0 to 1")
    sub.add_parser("record")
    sub.add_parser("check")
    args = ap.parse_args()
    return {"run": cmd_run, "minimise": cmd_minimise, "record": cmd_record,
            "check": cmd_check}[args.cmd](args)


if __name__ == "__main__":
    sys.exit(main())
