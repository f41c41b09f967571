"""The repository's files of a kind, for the docs checks: those git lists (also new ones not yet
added that it does not ignore), or, outside a git checkout, those found on disk outside the
build folders and the dot folders."""

import os
import subprocess


def repository_files(root, git_patterns, wanted):
    """The paths, relative to root, of the files that git lists for git_patterns; without git,
    of every file whose name wanted(name) accepts."""
    listed = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others",
                             "--exclude-standard", *git_patterns],
                            capture_output=True, text=True, check=False)
    if listed.returncode == 0 and listed.stdout:
        return listed.stdout.split()
    found = []
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = [d for d in subfolders if not d.startswith(("build", "."))]
        found += [os.path.relpath(os.path.join(folder, f), root) for f in files if wanted(f)]
    return found


def markdown_files(root):
    return repository_files(root, ["*.md"], lambda name: name.endswith(".md"))
