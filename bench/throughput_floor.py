#!/usr/bin/env python3
"""Throughput floor of the chain's hot loops (run by throughput_floor.sh)."""
import argparse, collections, re, subprocess, sys

p = argparse.ArgumentParser()
p.add_argument("--mca", required=True)
p.add_argument("--mcpu", required=True)
p.add_argument("--clock", nargs=4, type=float, required=True,
               metavar=("ADD", "ADDSD", "ADD2", "ADDSD2"), help="ns a dependent add, before and after")
p.add_argument("--timing", required=True, help="chain_timing's output of the same minute")
p.add_argument("--dis", required=True)
p.add_argument("--work", required=True)
p.add_argument("--run", nargs=3, action="append", metavar=("NAME", "CALLGRIND", "LOG"), required=True)
p.add_argument("--min-share", type=float, default=0.002,
               help="loops below this share of the instructions go to the remainder")
a = p.parse_args()
DISPATCH = 6  # macro-ops a cycle the modelled core dispatches (the remainder's charge)

# --- disassembly: functions and their instructions --------------------------
funcs = {}      # start -> (name, [(addr, text)])
cur = None
fre = re.compile(r"^([0-9a-f]+) <(.*)>:$")
ire = re.compile(r"^\s+([0-9a-f]+):\s+(.*)$")
with open(a.dis) as f:
    for line in f:
        m = fre.match(line)
        if m:
            cur = (int(m.group(1), 16), m.group(2), [])
            funcs[cur[0]] = cur
            continue
        m = ire.match(line)
        if m and cur is not None:
            cur[2].append((int(m.group(1), 16), m.group(2).split("#")[0].strip()))
insn = {}       # addr -> (func start, index)
for start, (s, name, ins) in funcs.items():
    for i, (ad, _) in enumerate(ins):
        insn[ad] = (start, i)
symaddr = {name: s for s, (_, name, _) in funcs.items()}

# --- callgrind: executions of each instruction ------------------------------
def load_counts(path):
    counts = collections.Counter()
    names = {}
    ob_main = True
    fn = None
    last = 0
    skip = False
    offset = None
    pending = []  # (fn name, addr, ir)
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            c = line[0]
            if line.startswith(("ob=", "fl=", "fi=", "fe=", "cob=", "cfi=", "cfl=", "cfn=")):
                key, val = line.split("=", 1)
                m = re.match(r"\((\d+)\)(?: (.*))?", val)
                if m:
                    if m.group(2) is not None:
                        names[(key.lstrip("c"), m.group(1))] = m.group(2)
                    val = names.get((key.lstrip("c"), m.group(1)), val)
                if key == "ob":
                    ob_main = val.endswith("/chain_timing")
                continue
            if line.startswith("fn="):
                val = line[3:]
                m = re.match(r"\((\d+)\)(?: (.*))?", val)
                if m:
                    if m.group(2) is not None:
                        names[("fn", m.group(1))] = m.group(2)
                    val = names[("fn", m.group(1))]
                fn = val
                continue
            if line.startswith("calls="):
                skip = True
                continue
            if c in "0123456789+-*":
                parts = line.split()
                pos = parts[0]
                if pos == "*":
                    ad = last
                elif pos[0] in "+-":
                    ad = last + int(pos, 0)
                else:
                    ad = int(pos, 0)
                last = ad
                if skip:
                    skip = False
                    continue
                ir = int(parts[1]) if len(parts) > 1 else 0
                if ob_main:
                    pending.append((fn, ad, ir))
                else:
                    counts[("lib", fn)] += ir
                continue
    # Position-independent build: the load offset is what most functions'
    # lowest executed address lies from their symbol (a function whose first
    # counted instruction is not its entry, such as main, where counting
    # starts, does not decide it).
    lowest = {}
    for fnname, ad, _ in pending:
        if fnname in symaddr:
            lowest[fnname] = min(ad, lowest.get(fnname, ad))
    votes = collections.Counter(ad - symaddr[f] for f, ad in lowest.items())
    offset = votes.most_common(1)[0][0] if votes else 0
    per = collections.Counter()
    for fnname, ad, ir in pending:
        per[ad - offset] += ir
    return per, counts

def samples_of(log):
    for line in open(log):
        if line.startswith("samples"):
            return int(line.split()[1])
    sys.exit("throughput_floor: no sample count in " + log)

# objdump text -> something llvm-mca parses
def clean(text):
    t = re.sub(r"\s+<.*$", "", text)  # a branch target's symbol (its name may hold <, > and #)
    t = re.sub(r"^(notrack|bnd|data16|cs|ds)\s+", "", t)
    m = re.match(r"^(j\w+|call\w*)\s+[0-9a-f]+$", t)
    if m:
        return m.group(1) + " .Lbody"
    return t

UNITS = {}  # units of each named resource (Zn4FP45 has two)

def mca(lines, tag):
    src = ".Lbody:\n" + "\n".join("\t" + l for l in lines) + "\n"
    path = f"{a.work}/{tag}.s"
    open(path, "w").write(src)
    r = subprocess.run([a.mca, f"-mcpu={a.mcpu}", "-iterations=300", "-resource-pressure",
                        "-instruction-info=false", path], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"throughput_floor: llvm-mca failed on {path}:\n{r.stderr}")
    out = r.stdout
    rt = float(re.search(r"Block RThroughput:\s+([\d.]+)", out).group(1))
    uops = int(re.search(r"Total uOps:\s+(\d+)", out).group(1)) / 300
    res = dict(re.findall(r"^\[(\d+(?:\.\d+)?)\]\s+-\s+(\S+)", out, re.M))
    for name in set(res.values()):
        UNITS[name] = sum(1 for v in res.values() if v == name)
    press = {}
    m = re.search(r"Resource pressure per iteration:\n(.*)\n(.*)\n", out)
    if m:
        heads = re.findall(r"\[([\d.]+)\]", m.group(1))
        vals = m.group(2).split()
        for h, v in zip(heads, vals):
            if v != "-":
                press[res.get(h, h)] = press.get(res.get(h, h), 0.0) + float(v)
    cycles = int(re.search(r"Total Cycles:\s+(\d+)", out).group(1)) / 300
    # port cycles an iteration by kind of instruction
    kinds = collections.Counter()
    m = re.search(r"Resource pressure by instruction:\n(.*?)\n((?:.+\n?)*)", out)
    if m:
        heads = re.findall(r"\[([\d.]+)\]", m.group(1))
        for row in m.group(2).splitlines():
            f = row.split()
            vals, text = f[:len(heads)], " ".join(f[len(heads):])
            for h, v in zip(heads, vals):
                if v != "-":
                    kinds[(kind_of(text), group_of(res.get(h, h)))] += float(v)
    return rt, uops, press, cycles, kinds

GROUPS = ("FP0+FP1 (mul)", "FP2+FP3 (add)", "FP45", "FP store", "load/store units", "integer")
def group_of(r):
    if re.search(r"FP[01]$", r):
        return GROUPS[0]
    if re.search(r"FP[23]$", r):
        return GROUPS[1]
    if r.endswith("FP45"):
        return GROUPS[2]
    if r.endswith("FPSt"):
        return GROUPS[3]
    if re.search(r"(AGU|LSU|Load|Store)", r):
        return GROUPS[4]
    return GROUPS[5]

def kind_of(text):
    op = text.split()[0] if text else ""
    o = op.lstrip("v")
    if o.startswith("cvt"):
        return "convert"
    if re.match(r"(add|sub|min|max|cmp|and|or|xor|andn)[sp][sd]$", o) or o.startswith(("hadd", "hsub")):
        return "FP add/compare/logic"
    if re.match(r"(mul|div|sqrt)[sp][sd]$", o) or o.startswith("fmadd"):
        return "FP multiply"
    if re.match(r"(unpck|shuf|perm|movlhps|movhlps|insert|extract|blend|movsh|movsl|movdd|pshuf|broadcast|punpck|palignr)", o) \
            or (o in ("movss", "movsd") and "(" not in text):
        return "shuffle/move"
    if "(" in text:
        return "load/store"
    if op.startswith("j") or op.startswith(("cmp", "test")):
        return "branch/compare"
    return "integer/other"

def stage_of(name):
    n = name.split("(")[0].lower()
    for key, st in (("room", "room"), ("preamp", "preamp"), ("poweramp", "poweramp"),
                    ("tone", "compressor+tone"), ("compressor", "compressor+tone")):
        if key in n:
            return st
    return "other"

# measured figures of the same minute (44.1 kHz, block 512)
measured = {}
for line in open(a.timing):
    f = line.split()
    if len(f) >= 5 and f[1] == "44100" and f[2] == "512":
        measured[(f[0], f[3])] = float(f[4])
def measured_stage(stage, distort):
    d = "on" if distort else "off"
    if stage == "compressor+tone":
        return measured.get(("compressor", "on"), 0) + measured.get(("tone", "on"), 0)
    if stage == "preamp" and distort:
        return measured.get(("preamp", "on"), 0)  # the power amplifier's decimator runs in its loop
    if stage in ("preamp", "poweramp", "room"):
        return measured.get((stage, "on" if stage != "preamp" else d), 0)
    return None

add_ns = min(a.clock[0], a.clock[2])
ghz = 1.0 / add_ns
print(f"clock: dependent integer add {a.clock[0]:.3f} ns before, {a.clock[2]:.3f} after -> "
      f"{ghz:.2f} GHz (the faster); dependent double add {a.clock[1]:.3f} / {a.clock[3]:.3f} ns "
      f"= {a.clock[1] / a.clock[0]:.2f} cycles; llvm-mca -mcpu={a.mcpu}")
for name, cgfile, log in a.run:
    n = samples_of(log)
    per, libs = load_counts(cgfile)
    total = sum(per.values()) + sum(libs.values())
    # loops: backward branches in executed functions
    loops = []
    for ad, ir in per.items():
        if ad not in insn or ir == 0:
            continue
        fs, i = insn[ad]
        text = funcs[fs][2][i][1]
        m = re.match(r"^j\w+\s+([0-9a-f]+)", text)
        if not m or text.startswith("jmp"):
            continue
        tgt = int(m.group(1), 16)
        if tgt <= ad and tgt in insn and insn[tgt][0] == fs:
            loops.append((fs, insn[tgt][1], i, ir))
    # innermost first: each instruction goes to the smallest loop holding it
    loops.sort(key=lambda l: l[2] - l[1])
    owner = {}
    for k, (fs, b, e, it) in enumerate(loops):
        for j in range(b, e + 1):
            owner.setdefault((fs, j), k)
    rows = []
    covered = 0
    for k, (fs, b, e, it) in enumerate(loops):
        ins = funcs[fs][2]
        body = [j for j in range(b, e + 1) if owner[(fs, j)] == k]
        # the hot path: instructions that run on at least half the iterations
        hot = [j for j in body if per.get(ins[j][0], 0) * 2 >= it]
        ir = sum(per.get(ins[j][0], 0) for j in hot)
        if ir < a.min_share * total:
            continue
        lines = [clean(ins[j][1]) for j in hot if not ins[j][1].startswith("nop")]
        rt, uops, press, simcyc, kinds = mca(lines, f"{name}-{k}")
        covered += ir
        rows.append(dict(func=funcs[fs][1], stage=stage_of(funcs[fs][1]), addr=ins[b][0],
                         iters=it / n, insns=len(lines), rt=rt, uops=uops, press=press, sim=simcyc, kinds=kinds,
                         calls=any(ins[j][1].startswith("call") for j in hot)))
    rest = (total - covered) / n
    print(f"\n{name}: {total / n:.1f} instructions a sample, {covered / total * 100:.1f} % in the "
          f"{len(rows)} loops below; the other {rest:.1f} charged at {DISPATCH} a cycle")
    print(f"{'stage':<16} {'loop':>8} {'iter/smp':>8} {'insns':>5} {'cyc/iter':>8} {'cyc/smp':>7} "
          f"{'ns/smp':>6} {'sim':>6}  busiest port (cycles/iter)  function")
    bystage = collections.Counter()
    ports = collections.Counter()
    kinds = collections.Counter()
    sim = 0.0
    floor = 0.0
    for r in sorted(rows, key=lambda r: (r["stage"], r["addr"])):
        cyc = r["iters"] * r["rt"]
        floor += cyc
        bystage[r["stage"]] += cyc
        for k, v in r["press"].items():
            ports[k] += v * r["iters"]
        for k, v in r["kinds"].items():
            kinds[k] += v * r["iters"]
        sim += r["sim"] * r["iters"]
        top = max(((k, v / UNITS.get(k, 1)) for k, v in r["press"].items()), key=lambda kv: kv[1]) \
            if r["press"] else ("-", 0)
        print(f"{r['stage']:<16} {r['addr']:>8x} {r['iters']:>8.3f} {r['insns']:>5} {r['rt']:>8.2f} "
              f"{cyc:>7.2f} {cyc / ghz:>6.2f} {r['sim']:>6.2f}  {top[0]} {top[1]:.2f}{' (calls out)' if r['calls'] else ''}"
              f"  {r['func'][:70]}")
    rest_cyc = rest / DISPATCH
    distort = name == "distorted"
    print(f"{'by stage':<16} {'cyc/smp':>7} {'floor ns':>8} {'measured ns':>11} {'measured cyc':>12}")
    for st, c in sorted(bystage.items()):
        m = measured_stage(st, distort)
        ms = f"{m:>11.1f} {m * ghz:>12.1f}" if m else f"{'-':>11} {'-':>12}"
        print(f"{st:<16} {c:>7.1f} {c / ghz:>8.2f} {ms}")
    total_ms = measured.get(("chain", "on" if distort else "off"))
    fl = (floor + rest_cyc) / ghz
    print(f"floor: {floor:.1f} cycles a sample in the loops + {rest_cyc:.1f} outside = "
          f"{floor + rest_cyc:.1f} cycles = {fl:.1f} ns a sample at {ghz:.2f} GHz; measured in the same "
          f"minute {total_ms:.1f} ns ({total_ms * ghz:.0f} cycles), {total_ms / fl:.2f} times the floor")
    print(f"llvm-mca's own simulation of the loops (loop-carried dependences included, 'sim' a "
          f"loop iteration): {sim:.1f} cycles = {sim / ghz:.1f} ns a sample")
    print("port cycles a sample by kind of instruction and pipe group (a group's cycles summed over its pipes):")
    print(f"  {'':<22}" + "".join(f"{g:>18}" for g in GROUPS))
    for kd in sorted({k for k, _ in kinds}, key=lambda kd: -sum(v for (k, _), v in kinds.items() if k == kd)):
        print(f"  {kd:<22}" + "".join(f"{kinds.get((kd, g), 0.0):>18.1f}" for g in GROUPS))
    print("busiest pipes, cycles a sample each (a pipe of several units: per unit):")
    for k, v in sorted(((k, v / UNITS.get(k, 1)) for k, v in ports.items()), key=lambda kv: -kv[1])[:10]:
        print(f"  {k:<14} {v:7.2f}  {v / ghz:6.2f} ns")
