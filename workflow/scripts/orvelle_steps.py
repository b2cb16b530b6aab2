"""The steps of the workflow: preparing a set, writing a run's control file, running a program with
its console output kept, and the summary over all sets.

Every step writes a status.txt beside its console output: "ok", "failed (...)" or "not run (...)".
A step that fails still ends normally, so the other runs go on and the summary can list it."""

import html
import os
import shutil
import subprocess
from pathlib import Path

OK = "ok"

# Positions of the named parameters after the "parameters" line of each program's control file.
PARAMETER_POSITIONS = {
    "anneal": {"run_time": 0, "sweeps": 1, "start_temperature": 2, "end_temperature": 3,
               "replicas": 4, "threads": 5, "final_assignments": 6},
    "hybrid": {"group_size": 0, "pool_size": 1, "steps": 2, "nsga_attempts": 3, "mc_attempts": 4,
               "free_steps": 5, "mutation_rate": 6, "add_mutation_rate": 7, "crossover_rate": 8,
               "null_probability": 9},
    "pure": {"group_size": 0, "pool_size": 1, "steps": 2, "attempts": 3, "free_steps": 4},
}
PROGRAMS = {"anneal": "orvelle_anneal", "hybrid": "orvelle_hy_plan", "pure": "orvelle_plan"}
CONTROL_FILES = {"anneal": "control_anneal.txt", "hybrid": "control_hybrid.txt", "pure": "control_pure.txt"}


def write_text(path, text):
    """Writes a whole file under a temporary name and renames it, so no half file is left."""
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    temporary = path.with_name(path.name + ".partial")
    temporary.write_text(text)
    os.replace(temporary, path)


def read_status(path):
    path = Path(path)
    return path.read_text().strip() if path.exists() else "not run (no status file)"


def first_problem(status_files):
    """The first status that is not ok, with the folder it belongs to; None when all are ok."""
    for path in status_files:
        status = read_status(path)
        if status != OK:
            return f"{Path(path).parent.name}: {status}"
    return None


def not_run(folder, reason):
    folder = Path(folder)
    write_text(folder / "console.txt", f"not run: {reason}\n")
    write_text(folder / "status.txt", f"not run ({reason})\n")


def fresh_folder(folder):
    """An empty folder for a step, so no file of an earlier run of it is left."""
    folder = Path(folder)
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    return folder


def run_logged(command, folder, cwd=None):
    """Runs a program with standard output and error kept in FOLDER/console.txt, then writes
    FOLDER/status.txt."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    console = folder / "console.txt"
    with open(console, "w") as out:
        out.write("$ " + " ".join(str(word) for word in command) + "\n")
        out.flush()
        try:
            status = subprocess.run([str(word) for word in command], stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=subprocess.STDOUT, cwd=cwd).returncode
            message = OK if status == 0 else f"failed (exit status {status}): see {console}"
        except OSError as error:
            out.write(f"{error}\n")
            message = f"failed (cannot start {command[0]}: {error.strerror}): check the config's bin folder"
    write_text(folder / "status.txt", message + "\n")
    return message == OK


def program_path(bin_folder, program):
    return str(Path(bin_folder).resolve() / PROGRAMS.get(program, program)) if bin_folder else PROGRAMS.get(program, program)


def copy_prepared(source, out_folder, log_folder):
    """A set given already prepared: its files copied as they are, so every set has one layout."""
    source, out_folder = Path(source), Path(out_folder)
    if not (source / CONTROL_FILES["anneal"]).is_file():
        not_run(log_folder, f"{source} holds no {CONTROL_FILES['anneal']}: give a folder written by orvelle_prepare")
        return
    if out_folder.exists():
        shutil.rmtree(out_folder)
    out_folder.mkdir(parents=True)
    names = sorted(entry.name for entry in source.iterdir() if entry.is_file())
    for name in names:
        shutil.copy2(source / name, out_folder / name)
    write_text(Path(log_folder) / "console.txt", f"copied {len(names)} files of {source}: {' '.join(names)}\n")
    write_text(Path(log_folder) / "status.txt", OK + "\n")


def prepare_command(program, data_set, out_folder):
    """orvelle_prepare's command line for a set of peak lists with its sequence, or a NEF file."""
    command = [program]
    if "nef" in data_set:
        command += ["--nef", data_set["nef"]]
    else:
        command += ["--sequence", data_set["sequence"]]
        for experiment, peak_list in data_set["peaks"].items():
            command += ["--peaks", f"{experiment}={peak_list}"]
    if "prepare_seed" in data_set:
        command += ["--seed", str(data_set["prepare_seed"])]
    return command + ["--out", str(out_folder), "--force"]


def control_parameter_start(lines, name):
    """Index of the first parameter line: after the file-name block and its free line."""
    try:
        n_tables = int(lines[3].split()[0])
    except (IndexError, ValueError):
        raise ValueError(f"{name}, line 4: expected the number of tables")
    start = 4 + n_tables + 5
    if len(lines) <= start:
        raise ValueError(f"{name}: the file ends before its parameters")
    return n_tables, start


def run_control_text(source, program, input_folder, initial_data, overrides):
    """A run's control file: the prepared one with its input files named from the run's folder,
    the initial data file replaced where given, and the named parameters set."""
    lines = Path(source).read_text().splitlines()
    n_tables, start = control_parameter_start(lines, source)

    def from_run_folder(line):
        words = line.split(maxsplit=1)
        if not words or os.path.isabs(words[0]):
            return line
        return os.path.join(input_folder, words[0]) + ("  " + words[1] if len(words) > 1 else "")

    for index in [2] + list(range(4, 4 + n_tables + 1)):
        lines[index] = from_run_folder(lines[index])
    initial = 4 + n_tables + 1
    if initial_data is not None:
        lines[initial] = initial_data
    elif lines[initial].split() and lines[initial].split()[0].lower() != "null":
        lines[initial] = from_run_folder(lines[initial])
    positions = PARAMETER_POSITIONS[program]
    for key, value in overrides.items():
        if key not in positions:
            raise ValueError(f"unknown {program} option '{key}': use one of {', '.join(positions)}")
        lines[start + positions[key]] = f"{value:<10}{key}"
    return "\n".join(lines) + "\n"


def result_file_name(control_file):
    lines = Path(control_file).read_text().splitlines()
    n_tables, _ = control_parameter_start(lines, control_file)
    return lines[4 + n_tables + 2].split()[0]


def start_run(program, bin_folder, prepared, folder, initial_data, overrides, after):
    """One run of PROGRAM in FOLDER, its control file made from the prepared set's."""
    folder = fresh_folder(folder)
    problem = first_problem(after)
    if problem:
        not_run(folder, problem)
        return
    control = folder / CONTROL_FILES[program]
    try:
        text = run_control_text(Path(prepared) / CONTROL_FILES[program], program,
                                os.path.relpath(prepared, folder), initial_data, overrides)
    except (OSError, ValueError) as error:
        write_text(folder / "console.txt", f"{error}\n")
        write_text(folder / "status.txt", f"failed (control file: {error})\n")
        return
    write_text(control, text)
    run_logged([program_path(bin_folder, program), control, "--seed", folder.name.rsplit("_seed", 1)[1]], folder)


def start_refinement(program, bin_folder, prepared, folder, anneal, overrides):
    """A run of PROGRAM started from the result of the anneal in the folder ANNEAL."""
    status = Path(anneal) / "status.txt"
    initial_data = None
    if read_status(status) == OK:
        result = result_file_name(Path(anneal) / CONTROL_FILES["anneal"])
        initial_data = os.path.join(os.path.relpath(anneal, folder), result)
    start_run(program, bin_folder, prepared, folder, initial_data, overrides, [status])


def export_set(bin_folder, prepared, runs, folder, pin):
    """orvelle_export over the runs of one set that ended well."""
    folder = fresh_folder(folder)
    good = [run for run in runs if read_status(Path(run) / "status.txt") == OK]
    if not good:
        not_run(folder, "no run of this set ended well")
        return
    control = Path(prepared) / CONTROL_FILES["anneal"]
    results = [str(Path(run) / result_file_name(Path(run) / CONTROL_FILES[Path(run).name.rsplit("_seed", 1)[0]]))
               for run in good]
    command = [program_path(bin_folder, "orvelle_export"), "--control", control, "--results", *results,
               "--out", folder / "out"]
    spin_systems = Path(prepared) / "spin_systems.txt"
    if spin_systems.is_file():
        command += ["--spin-systems", spin_systems]
    if pin:
        command += ["--pin", pin]
    run_logged(command, folder)


def write_summary(results_folder, steps, table_path, html_path):
    """The table of every step of every set and an HTML index linking each set's report.

    STEPS: (set, step folder) pairs in order."""
    results_folder = Path(results_folder)
    rows = [(name, Path(step).name, read_status(Path(step) / "status.txt"), Path(step)) for name, step in steps]
    width = max([len("set")] + [len(row[0]) for row in rows])
    step_width = max([len("step")] + [len(row[1]) for row in rows])
    lines = [f"{'set':<{width}}  {'step':<{step_width}}  status"]
    lines += [f"{name:<{width}}  {step:<{step_width}}  {status}" for name, step, status, _ in rows]
    failed = [row for row in rows if row[2] != OK]
    lines.append("")
    lines.append(f"{len(rows) - len(failed)} of {len(rows)} steps ok" +
                 (f"; not ok: {', '.join(f'{r[0]}/{r[1]}' for r in failed)}" if failed else ""))
    write_text(table_path, "\n".join(lines) + "\n")

    sets = list(dict.fromkeys(name for name, _, _, _ in rows))
    body = []
    for name in sets:
        own = [row for row in rows if row[0] == name]
        report = results_folder / name / "export" / "out" / "report.html"
        link = (f'<a href="{html.escape(os.path.relpath(report, Path(html_path).parent))}">report</a>'
                if report.is_file() else "no report")
        problems = "".join(
            f'<li>{html.escape(step)}: {html.escape(status)} (<a href="'
            f'{html.escape(os.path.relpath(folder / "console.txt", Path(html_path).parent))}">console</a>)</li>'
            for _, step, status, folder in own if status != OK)
        ok = sum(1 for row in own if row[2] == OK)
        body.append(f"<tr><td>{html.escape(name)}</td><td>{link}</td><td>{ok} of {len(own)}</td>"
                    f"<td><ul>{problems}</ul></td></tr>")
    page = ("<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>Assignment runs</title>\n"
            "<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse}"
            "td,th{border:1px solid #999;padding:.3em .6em;vertical-align:top}ul{margin:0;padding-left:1.2em}"
            "</style></head>\n<body>\n<h1>Assignment runs</h1>\n"
            f"<p>{len(sets)} sets; {len(rows) - len(failed)} of {len(rows)} steps ok. "
            "The table of every step: <a href=\"summary.txt\">summary.txt</a>.</p>\n"
            "<table>\n<tr><th>set</th><th>report</th><th>steps ok</th><th>steps not ok</th></tr>\n"
            + "\n".join(body) + "\n</table>\n</body>\n</html>\n")
    write_text(html_path, page)
